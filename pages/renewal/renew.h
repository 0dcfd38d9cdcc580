#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pages/certs/confirm_cert_info.h"
#include "core/service_enums.h"
#include "flows/request_info.h"
#include "pages/enrol/req_confirm.h"
#include "pages/subscriber/certificate_rows.h"
#include "ui/dialog.h"
#include "ws/service_values.h"

// The renewal page (template 139): one of the token's certificates, a profile of the default
// certification authority, and the key options of the renewal that the holder asks the service for.
class Renew : public CPopupDialog {
 public:
  Renew();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;

  // Closes the nested dialogs that are open, then ends the page with IDCANCEL.
  void OnBnClickedCancel();
  // Another certificate chosen: the page is laid out for it.
  void OnCbnSelchangeCertificate();

  // Reads the certificate into the ten rows, laid out for its customer type, and keeps its subject.
  void FillFormFromCertificate(const CertContext& certificate);

  // The service endpoint (UTF-8), copied in by the main window before every run.
  std::string m_strWsUrl;
  // The key options the page opens with; the main window clears both before every run.
  bool m_bNewKeyPair = false;
  bool m_bBackupKey = false;
  // The main window's profile data (see CEnrolmentForm) and the service's records of the token's
  // certificates, copied in before every run.
  std::shared_ptr<const ws::CertificationProfiles> m_pDefaultProfiles;
  std::shared_ptr<const ws::CertificationProfilesAndCAs> m_pProfilesAndCAs;
  std::vector<ws::CertificateInfo> m_certificateInfos;
  CConfirmCertInfo m_confirmCertInfo;
  CReqConfirm m_reqConfirm;
  // The certificate shown: its customer type, its subject text and its values.
  CustomerType m_nCustomerType = ENTERPRISE;
  std::wstring m_strSubjectDn;
  CRequestInfo m_requestInfo;
  // The default authority's profiles for the customer type; the profile combo lists those not for issue.
  std::vector<ws::CertificationProfileDetail> m_profiles;

 private:
  // The profile combo: the placeholder, then the profiles of m_profiles not for issue.
  void ListProfiles();

  pages::TokenCertificateChoice m_certificates;
};
