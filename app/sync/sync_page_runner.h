#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/sync/sync_pages.h"
#include "ws/service_values.h"

class CAutoRenew;
class CConfirmCertInfo;
class CConfirmReq;
class CCusInfo;
class CRegCert;
class CReIssueCert;

// The main window's profile data that an enrolment page gets a copy of before it runs.
struct EnrolmentProfiles {
  std::vector<std::wstring> provinces;
  std::shared_ptr<const ws::CertificationProfiles> defaultProfiles;
  std::shared_ptr<const ws::CertificationProfilesAndCAs> profilesAndCAs;
};

// The main window's pages run for the synchronisation and the prepared-request worker. Each run goes
// to the UI thread through the bridge: the request's values are copied into the page's members there,
// the page runs modally over the main window, and what the caller needs of it is read back before the
// worker continues. During shutdown a run does not start and counts as cancelled.
class SyncPageRunner : public SyncPages {
 public:
  struct Pages {
    CConfirmCertInfo& confirmCertInfo;
    CCusInfo& cusInfo;
    CRegCert& regCert;
    CReIssueCert& reIssueCert;
    CConfirmReq& confirmReq;
    CAutoRenew& autoRenew;
  };

  // profiles: the main window's m_provinces, m_pDefaultProfiles and m_pProfilesAndCAs as they are
  // when called (on the UI thread).
  SyncPageRunner(Pages pages, std::function<EnrolmentProfiles()> profiles);

  int RunCertificateConfirmation(const CertificateConfirmation& values) override;
  int RunContactPrompt(const ContactPrompt& values) override;
  EnrolmentOutcome RunPreparedIssue(const PreparedEnrolment& values) override;
  EnrolmentOutcome RunPreparedReissue(const PreparedEnrolment& values) override;
  int RunPreparedRenewal(const PreparedRenewal& values) override;
  int RunCompensation(const CompensationRenewal& values) override;

 private:
  Pages m_pages;
  std::function<EnrolmentProfiles()> m_profiles;
};
