#pragma once

#include "ui/dialog.h"

// The token information panel (template 1242): eight read-only facts of the token.
class CTokenInfo : public CPageDialog {
 public:
  CTokenInfo() : CPageDialog(1242) {}

  bool OnInitDialog() override;
  // Neither Enter nor Escape ends the panel, as on the other panels.
  void OnOK() override {}
  bool PreTranslateMessage(const KeyMessage& message) override;
};
