#pragma once

#include <string>

#include "ui/dialog.h"

// The request method (template 147): either the authentication code of 4 to 20 digits that the
// certificate authority gave for a prepared request, or a new registration without a code, which the
// main window follows with the free registration form.
class CAuthInfo : public CPopupDialog {
 public:
  CAuthInfo();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  // Enter runs the same checks as OK.
  void OnOK() override { OnBnClickedOk(); }

  // The chosen method: the code's label and edit shown for the code method, hidden for a new
  // registration; the other list stays hidden.
  void OnCbnSelchangeMethod();
  // Takes the code; the page ends with IDOK only for a code of 4 to 20 digits, or with an empty code
  // for a new registration.
  void OnBnClickedOk();
  void OnBnClickedCancel();

  // The service endpoint (UTF-8) and the token serial, copied in by the main window before every run.
  std::string m_strWsUrl;
  std::wstring m_strTokenSerial;
  // The code as OK last took it, blanks trimmed; read by the main window after IDOK. Empty after a
  // new registration was chosen.
  std::wstring m_strAuthCode;

 private:
  bool NewRegistrationChosen() const;
  void ShowCodeEntry(bool show);
};
