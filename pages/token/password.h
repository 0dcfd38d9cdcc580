#pragma once

#include <string>

#include "ui/dialog.h"

// The modal prompt for a secret (template 2025): the token PIN, or a code sent by e-mail. It only
// collects the text; the caller checks it.
class CPassword : public CPopupDialog {
 public:
  CPassword();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;

  void OnBnClickedOk();
  void OnBnClickedCancel();

  // The text typed when OK was pressed; kept when the prompt is cancelled.
  std::wstring m_strPassword;
  // A prompt of the caller's for the caption and the label; empty: the PIN prompt's own text.
  std::wstring m_strPrompt;
};
