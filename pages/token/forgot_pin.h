#pragma once

#include <functional>
#include <string>
#include <vector>

#include "flows/token_certificates.h"
#include "ui/dialog.h"
#include "ws/service_values.h"

// The forgotten-PIN dialog (template 174): step 1 asks the service for a one-time code by identity
// number and e-mail, step 2 confirms with the code and sets the new user PIN that the service sends.
// It ends with IDOK only after the PIN was set; Enter leaves it open, Escape ends it with IDCANCEL.
class CForgotPIN : public CPopupDialog {
 public:
  CForgotPIN();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  // Enter ends nothing: IDOK means a new PIN is on the token.
  void OnOK() override {}

  void OnBnClickedPersonal();
  void OnBnClickedOrganization();
  void OnBnClickedSend();
  void OnBnClickedConfirm();

  // The service endpoint (UTF-8), copied in by the main window before every run.
  std::string m_strWsUrl;
  // The token serial, read when the dialog is shown; kept when the token cannot be read.
  std::wstring m_strTokenSerial;
  // The token's certificates, read when the dialog is shown.
  std::vector<TokenCertificate> m_certificates;
  // One record per certificate (serial number and thumbprint): the getCustomerInfo request.
  std::vector<ws::CustomerInfo> m_customerInfos;
  // Set when this run logged the token's session out (a PIN reset, whatever its result), for the main
  // window to follow after DoModal.
  bool m_bSessionLoggedOut = false;
  // Called from the worker instead when the reset logged the session out after the dialog had closed
  // (the service's PINs arrived late); set by the main window, it must be callable from any thread.
  std::function<void()> m_onLateLogout;

 private:
  void SetTitleTexts();
  void ReadToken();
  void StartCustomerInfoRequest();
  ws::RequestUnlockObject UnlockObject() const;
};
