#pragma once

#include <string>
#include <vector>

#include "core/service_enums.h"
#include "flows/request_info.h"
#include "platform/cert_context.h"
#include "ui/dialog.h"
#include "ws/service_values.h"

// The certification-document download (template 2087): one of the token's certificates, chosen by
// serial number, and its subscriber data; Download asks the service for its document, the dialog
// closes and the holder chooses where the PDF goes.
class CReqLicense : public CPopupDialog {
 public:
  CReqLicense();

  bool OnInitDialog() override;
  // Reads the token's serial and certificates, lists them and shows the first.
  void OnShowWindow(bool show) override;

  void OnCbnSelchangeCertificate();
  void OnBnClickedDownload();

  // The certificate's subscriber data on the ten rows, its customer type and request values kept.
  void FillFormFromCertificate(const CertContext& certificate);

  // The service endpoint (UTF-8), copied in by the main window before every run.
  std::string m_strWsUrl;
  // The service's records of the token's certificates, copied in by the main window before every run.
  std::vector<ws::CertificateInfo> m_certInfos;

  // The chosen certificate: its serial text (upper-case hex), customer type and subject values.
  std::wstring m_strCertSerial;
  CustomerType m_nCustomerType = ENTERPRISE;
  CRequestInfo m_requestInfo;
  // The token serial, read when the dialog is shown.
  std::wstring m_strTokenSerial;

 private:
  // The token's certificates in the token's order and their serial texts: item i of the list is
  // certificate i.
  std::vector<CertContextPtr> m_certs;
  std::vector<std::wstring> m_certSerials;
};
