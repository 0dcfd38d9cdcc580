#pragma once

#include <string>
#include <vector>

#include "pages/token/password.h"
#include "ui/dialog.h"
#include "ws/service_values.h"

// The certificate deletion dialog (template 2145): the holder picks one of the token's certificates,
// checks its details and the contact details the service keeps for it, and confirms the deletion.
class CCertDelete : public CPopupDialog {
 public:
  CCertDelete();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;

  // Closes the code prompt when it is open, then ends the dialog with IDCANCEL.
  void OnBnClickedCancel();

  // The service endpoint (UTF-8), copied in by the main window before every run.
  std::string m_strWsUrl;
  // The service's records of the token's certificates, copied in by the main window before every run.
  std::vector<ws::CertificateInfo> m_certificateInfos;
  // The key-container name of each certificate found on the token; empty: the token has none left.
  std::vector<std::wstring> m_containerNames;
  // The prompt for the code that the service sends by e-mail.
  CPassword m_codePrompt;
};
