#pragma once

#include <functional>

#include "app/keyward_dlg.h"
#include "app/sync/sync_pages.h"
#include "app/sync/ui_sync_host.h"

// The main window as the host of the token synchronisation and of the prepared-request worker. Both
// run on a worker; every call reaches the window on the UI thread through the bridge, and only while
// the window lives (afterwards, and once shutdown has begun, nothing happens and pages count as
// cancelled).
class MainWindowSyncHost : public UiTokenSyncHost {
 public:
  enum class Run {
    kTokenSync,        // a token's synchronisation: the token state stays below 3 until it has ended
    kPreparedRequest,  // the prepared-request worker
  };

  MainWindowSyncHost(CKeywardDlg::Self self, Run run) : m_self(std::move(self)), m_run(run) {}

  void SetTokenState(int state) override;
  void AllowMultipleCertificates() override;
  void ReapplyTicker() override;
  void ApplyServiceTicker(const TickerUpdate& update) override;
  void SetMenuLink(const std::wstring& name, const std::wstring& url) override;
  void ClearNoCertificate() override;
  void MarkNoCertificate() override;
  void SessionLoggedOut() override;
  std::vector<ws::CertificateInfo> RefreshCertificateInfos() override;
  void EnsureCertificationProfiles() override;

 private:
  CKeywardDlg::Self m_self;
  Run m_run;
};

// The main window's pages for the same workers, run while the window lives.
class MainWindowSyncPages : public SyncPages {
 public:
  explicit MainWindowSyncPages(CKeywardDlg::Self self) : m_self(std::move(self)) {}

  int RunCertificateConfirmation(const CertificateConfirmation& values) override;
  int RunContactPrompt(const ContactPrompt& values) override;
  EnrolmentOutcome RunPreparedIssue(const PreparedEnrolment& values) override;
  EnrolmentOutcome RunPreparedReissue(const PreparedEnrolment& values) override;
  int RunPreparedRenewal(const PreparedRenewal& values) override;
  int RunCompensation(const CompensationRenewal& values) override;

 private:
  CKeywardDlg::Self m_self;
};
