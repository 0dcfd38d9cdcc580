#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pages/certs/confirm_cert_info.h"
#include "pages/enrol/req_confirm.h"
#include "ui/dialog.h"
#include "ws/service_values.h"

// The request for a change of subscriber information (template 2028): one of the token's
// certificates, its subscriber data to correct, and the key options.
class CReqChangeInfo : public CPopupDialog {
 public:
  CReqChangeInfo();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  // Enter leaves the page open: nothing is sent on it.
  void OnOK() override {}

  // Closes the nested dialogs that are open, then ends the page with IDCANCEL.
  void OnBnClickedCancel();

  // The service endpoint (UTF-8), copied in by the main window before every run.
  std::string m_strWsUrl;
  // Cleared by the main window before every run: the page serves no request that the service prepared.
  bool m_bPrepared = false;
  // The main window's profile data (see CEnrolmentForm) and the service's records of the token's
  // certificates, copied in before every run.
  std::vector<std::wstring> m_provinces;
  std::shared_ptr<const ws::CertificationProfiles> m_pDefaultProfiles;
  std::shared_ptr<const ws::CertificationProfilesAndCAs> m_pProfilesAndCAs;
  std::vector<ws::CertificateInfo> m_certificateInfos;
  CConfirmCertInfo m_confirmCertInfo;
  CReqConfirm m_reqConfirm;
};
