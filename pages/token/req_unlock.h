#pragma once

#include <string>

#include "ui/dialog.h"

// The unlock request (template 141): the holder's telephone number and e-mail address for the
// service's unlock of a blocked token. A refusal leaves the dialog open to correct the input; an
// accepted request ends it with IDOK once its message is closed.
class CReqUnlock : public CPopupDialog {
 public:
  CReqUnlock();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  // Enter sends, as OK does.
  void OnOK() override { OnBnClickedOk(); }

  void OnBnClickedOk();
  void OnBnClickedCancel();

  // The service endpoint (UTF-8), copied in by the main window before every run.
  std::string m_strWsUrl;
  // The token serial, as the request's worker read it from the token.
  std::wstring m_strTokenSerial;
};
