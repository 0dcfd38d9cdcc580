#pragma once

#include <optional>
#include <string>

#include "ui/dialog.h"

// The renewal prompt for an expiring certificate (template 2032): the prompt text that the token
// synchronisation composes, and the user PIN. The synchronisation sets the members before every run.
class CAutoRenew : public CPopupDialog {
 public:
  CAutoRenew();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  // Enter leaves the prompt open: nothing is renewed on it.
  void OnOK() override {}
  bool PreTranslateMessage(const KeyMessage& message) override;

  // The prompt text (a literal "&" written "&&").
  std::wstring m_strMessage;
  // The prepared request.
  std::wstring m_strOldSerialNumber;
  std::wstring m_strThumbprint;
  std::wstring m_strSessionId;
  std::string m_strWsUrl;  // the service endpoint (UTF-8)
  std::optional<int> m_nRequestId;
  std::optional<int> m_nProfileId;
  bool m_bGenerateNewKeyPair = false;
  bool m_bDeleteOldCert = false;
  int m_nKeySize = 0;
};
