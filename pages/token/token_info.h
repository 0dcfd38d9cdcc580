#pragma once

#include "ui/dialog.h"

// The token information panel (template 1242): eight read-only facts of the token, read afresh at
// every show and emptied when the panel is hidden.
class CTokenInfo : public CPageDialog {
 public:
  CTokenInfo();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  // Neither Enter nor Escape ends the panel, as on the other panels.
  void OnOK() override {}
  bool PreTranslateMessage(const KeyMessage& message) override;
};
