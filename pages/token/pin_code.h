#pragma once

#include "ui/dialog.h"

// The PIN change panel (template 115): old PIN, new PIN and its confirmation.
class CPinCode : public CPageDialog {
 public:
  CPinCode();

  bool OnInitDialog() override;
  // Enter must not end the panel.
  void OnOK() override {}
  bool PreTranslateMessage(const KeyMessage& message) override;

  void OnBnClickedCancel();

  // Set once the user PIN was changed; the main window consumes it and logs the certificate page out.
  bool m_bPinChanged = false;
};
