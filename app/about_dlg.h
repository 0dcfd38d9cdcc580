#pragma once

#include "ui/dialog.h"

// The About box (template 100): the program's icon, "ZEL Keyward Version ..." and a notice line of
// the maker. Opened from the main window's banner menu and with F1.
class CAboutDlg : public CPopupDialog {
 public:
  CAboutDlg();

  bool OnInitDialog() override;
};
