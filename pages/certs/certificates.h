#pragma once

#include "ui/dialog.h"

// The certificate panel (template 126): the PIN log-in view, and after the log-in the token's
// certificates and key pairs as a tree.
class CCertificates : public CPageDialog {
 public:
  CCertificates();

  bool OnInitDialog() override;
  // Enter does nothing while no log-in can be made here.
  void OnOK() override {}
  bool PreTranslateMessage(const KeyMessage& message) override;

  // The PIN log-in view; the log-in flag, the tree and the token's lists stay as they are.
  void ShowLoginMode();
  // Empties the tree, ends the log-in and shows the log-in view.
  void OnBnClickedLogout();
  // Builds the tree from the token's certificates and key pairs read at the log-in.
  void FillCertificateTree();
  void OnBnClickedCancel();

  // Set while the page is logged in; the main window chooses the page's picture and focus by it.
  bool m_bLoggedIn = false;
};
