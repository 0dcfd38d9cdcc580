#pragma once

#include <optional>

#include "token/token_facts.h"
#include "ui/dialog.h"
#include "ui/page_worker.h"

// The token information panel (template 1242): eight read-only facts of the token, read afresh at
// every show (on a worker: the rows fill in when the read comes) and emptied when the panel is hidden.
class CTokenInfo : public CPageDialog {
 public:
  CTokenInfo();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  // Neither Enter nor Escape ends the panel, as on the other panels.
  void OnOK() override {}
  bool PreTranslateMessage(const KeyMessage& message) override;

 private:
  void ShowFacts(const TokenFacts& facts);

  ui::ReadForShow m_read;
};
