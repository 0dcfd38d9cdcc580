#pragma once

#include "ui/dialog.h"

struct PinChangeResult;

// The PIN change panel (template 115): old PIN, new PIN and its confirmation, checked and changed on
// the token by a worker while Accept waits.
class CPinCode : public CPageDialog {
 public:
  CPinCode();

  bool OnInitDialog() override;
  // Enter in the panel changes the PIN.
  void OnOK() override { OnBnClickedAccept(); }
  bool PreTranslateMessage(const KeyMessage& message) override;

  void OnBnClickedAccept();
  void OnBnClickedCancel();

  // Set once a change reached the token, which logs its session out; the main window consumes it and
  // logs itself and the certificate page out.
  bool m_bPinChanged = false;

 private:
  void ShowOutcome(const PinChangeResult& result);
};
