#pragma once

#include <string>
#include <vector>

#include "ui/dialog.h"
#include "ws/service_values.h"

// The certification-document download (template 2087): one of the token's certificates, chosen by
// serial number, and its subscriber data; Download asks the service for its document.
class CReqLicense : public CPopupDialog {
 public:
  CReqLicense();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;

  void OnBnClickedDownload();

  // The service endpoint (UTF-8), copied in by the main window before every run.
  std::string m_strWsUrl;
  // The service's records of the token's certificates, copied in by the main window before every run.
  std::vector<ws::CertificateInfo> m_certificateInfos;
};
