#pragma once

#include <string>

#include "ui/dialog.h"

// The unlock request (template 141): the holder's telephone number and e-mail address for the
// service's unlock of a blocked token.
class CReqUnlock : public CPopupDialog {
 public:
  CReqUnlock();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  // Enter leaves the dialog open: nothing is sent on it.
  void OnOK() override {}

  void OnBnClickedCancel();

  // The service endpoint (UTF-8), copied in by the main window before every run.
  std::string m_strWsUrl;
};
