#pragma once

#include "ui/dialog.h"
#include "ui/page_worker.h"

// The offline PIN-reset panel (template 162): the token serial, a challenge code made from it and
// recorded in the challenge record file, and the unlock code the holder gets back.
class CResetPin : public CPageDialog {
 public:
  CResetPin();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  // Enter does nothing on this panel.
  void OnOK() override {}
  bool PreTranslateMessage(const KeyMessage& message) override;

  // Reads the token serial on a worker and shows it in its edit when it comes; when the token
  // information cannot be read (logged) the edit keeps its text.
  void ShowTokenSerial();
  void OnBnClickedChallenge();
  // Nothing takes an unlock code in this program: the button has no action.
  void OnBnClickedUnlock() {}
  void OnEnChangeUnlockCode();

 private:
  ui::ReadForShow m_read;
};
