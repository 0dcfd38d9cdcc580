#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "pages/certs/confirm_cert_info.h"
#include "core/service_enums.h"
#include "flows/subscriber_rows.h"
#include "pages/enrol/req_confirm.h"
#include "pages/subscriber/certificate_rows.h"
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
  // Another certificate chosen: the form is laid out for it.
  void OnCbnSelchangeCertificate();

  // Reads the certificate into the nine editable rows, the identity-kind combos and the province,
  // laid out for its customer type, and keeps what was loaded.
  void FillFormFromCertificate(const CertContext& certificate);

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
  // The customer type of the certificate shown.
  CustomerType m_nCustomerType = ENTERPRISE;
  // The rows and selections as the certificate filled them, against which changes are told.
  std::array<std::wstring, kSubscriberRowCount> m_loadedFields;
  int m_nLoadedProvince = -1;
  int m_nLoadedPersonIdType = -1;
  int m_nLoadedOrgIdType = -1;

 private:
  pages::TokenCertificateChoice m_certificates;
};
