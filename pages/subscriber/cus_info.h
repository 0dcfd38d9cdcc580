#pragma once

#include <string>
#include <vector>

#include "core/service_enums.h"
#include "pages/subscriber/certificate_rows.h"
#include "ui/dialog.h"
#include "ws/service_values.h"

// The subscriber contact page (template 145): the subscriber data of one of the token's certificates
// and the contact telephone and e-mail that the service keeps for it, which the holder may update.
class CCusInfo : public CPopupDialog {
 public:
  CCusInfo();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  // Enter leaves the page open: the run ends with IDOK only once new contact data were accepted.
  void OnOK() override {}

  void OnBnClickedCancel();
  // Another certificate chosen: the page is laid out for it.
  void OnCbnSelchangeCertificate();

  // Reads the certificate into the ten rows, laid out for its customer type.
  void FillFormFromCertificate(const CertContext& certificate);

  // The service endpoint (UTF-8), copied in before every run.
  std::string m_strWsUrl;
  // Set when the service asks for the holder's contact data: choosing a certificate then empties the
  // contact fields for the holder to fill in.
  bool m_bAskContact = false;
  // The service's records of the token's certificates, copied in before every run.
  std::vector<ws::CertificateInfo> m_certificateInfos;
  // The customer type of the certificate shown, and the name the contact note addresses.
  CustomerType m_nCustomerType = ENTERPRISE;
  std::wstring m_strContactName;

 private:
  pages::TokenCertificateChoice m_certificates;
};
