#pragma once

#include "ui/dialog.h"

// The token rename panel (template 2137): the token's current label and a new name of at most 20
// characters.
class CChangeTokenName : public CPageDialog {
 public:
  static constexpr int kMaxNameLength = 20;

  CChangeTokenName();

  bool OnInitDialog() override;
  // Enter (OK) must not end the panel.
  void OnOK() override {}
  bool PreTranslateMessage(const KeyMessage& message) override;
};
