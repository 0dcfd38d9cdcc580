#pragma once

#include "ui/dialog.h"
#include "ui/page_worker.h"

struct TokenLabelRead;
struct TokenRenameResult;

// The token rename panel (template 2137): the token's current label and a new name of at most 20
// characters, written to the token by a worker while OK waits.
class CChangeTokenName : public CPageDialog {
 public:
  static constexpr int kMaxNameLength = 20;

  CChangeTokenName();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  // Enter in the panel renames.
  void OnOK() override { OnBnClickedOk(); }
  bool PreTranslateMessage(const KeyMessage& message) override;

  void OnBnClickedOk();

 private:
  void ShowOutcome(const TokenRenameResult& result);
  void ShowLabel(const TokenLabelRead& read);

  ui::ReadForShow m_read;
};
