#pragma once

#include <string>
#include <vector>

#include "core/service_enums.h"
#include "platform/cert_context.h"
#include "ui/dialog.h"
#include "ws/service_values.h"

// The subscriber contact page (template 145): the subscriber data of one of the token's certificates
// and the contact telephone and e-mail that the service keeps for it, which the holder may update.
// The certificate list and Update wait for the service's records; an update sends a copy of them and
// the page keeps its records until the service has accepted the new ones.
class CCusInfo : public CPopupDialog {
 public:
  CCusInfo();

  bool OnInitDialog() override;
  // Reads the token's certificates, lists them and asks the service for their contact records.
  void OnShowWindow(bool show) override;
  // Enter leaves the page open: the run ends with IDOK only once new contact data were accepted.
  void OnOK() override {}

  // Shows the chosen certificate's subscriber note and contact data.
  void OnCbnSelchangeCertificate();
  // Checks the contact data and sends them for the chosen certificate.
  void OnBnClickedUpdate();
  void OnBnClickedCancel();

  // The service endpoint (UTF-8), copied in before every run.
  std::string m_strWsUrl;
  // The token serial, copied in before every run; replaced by the token's own when it can be read.
  std::wstring m_strTokenSerial;
  // Set when the service asks for the holder's contact data: choosing a certificate then empties the
  // contact fields for the holder to fill in.
  bool m_bContactRequired = false;
  // The service's records of the token's certificates, copied in before every run.
  std::vector<ws::CertificateInfo> m_certificateInfos;

  // The contact records: the service's once it has answered, the sent ones once it has accepted them.
  std::vector<ws::CustomerInfo> m_customerInfos;
  // The chosen certificate's customer type and the name its contact note addresses.
  CustomerType m_nCustomerType = ENTERPRISE;
  std::wstring m_strContactName;

 private:
  void ReadToken();
  void FillFormFromCertificate(int index);
  void ShowContactNote();
  void GetCustomerInfoThread();
  void SetCustomerInfoThread(std::vector<ws::CustomerInfo> records);
  int SelectedCertificate() const;

  // The token's certificates in the token's order, their serial texts (the list's items) and the
  // page's own record of each (serialNumber and thumbprint).
  std::vector<CertContextPtr> m_certs;
  std::vector<std::wstring> m_certSerials;
  std::vector<ws::CustomerInfo> m_certRecords;
};
