#pragma once

#include <string>

#include "ui/dialog.h"

// The forgotten-PIN dialog (template 174): step 1 asks the service for a one-time code by identity
// number and e-mail, step 2 confirms with the code. Enter ends it with IDOK, Escape with IDCANCEL.
class CForgotPIN : public CPopupDialog {
 public:
  CForgotPIN();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;

  void OnBnClickedPersonal();
  void OnBnClickedOrganization();

  // The service endpoint (UTF-8), copied in by the main window before every run.
  std::string m_strWsUrl;

 private:
  void SetTitleTexts();
};
