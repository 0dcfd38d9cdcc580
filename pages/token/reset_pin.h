#pragma once

#include "ui/dialog.h"

// The offline PIN-reset panel (template 162): the token serial, a challenge code made from it, and
// the unlock code the holder gets back.
class CResetPin : public CPageDialog {
 public:
  CResetPin();

  bool OnInitDialog() override;
  // Enter does nothing on this panel.
  void OnOK() override {}
  bool PreTranslateMessage(const KeyMessage& message) override;

  void OnEnChangeUnlockCode();
};
