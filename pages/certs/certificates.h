#pragma once

#include <functional>
#include <string>

#include "token/token_contents.h"
#include "ui/dialog.h"

class wxContextMenuEvent;
class wxTreeItemId;

// The certificate panel (template 126): the PIN log-in view, and after the log-in the token's
// certificates and key pairs as a tree, with the viewer, the installation of a .cer file and the
// log-out. Token work runs on workers; their results reach the panel only while its window lives.
class CCertificates : public CPageDialog {
 public:
  CCertificates();

  bool OnInitDialog() override;
  // Enter logs in while the PIN entry shows, and does nothing in the certificate view.
  void OnOK() override;
  bool PreTranslateMessage(const KeyMessage& message) override;

  // The PIN log-in view; the log-in flag, the tree and the token's lists stay as they are.
  void ShowLoginMode();
  // Empties the tree, logs the session out and shows the log-in view.
  void OnBnClickedLogout();
  // Builds the tree from the token's certificates and key pairs as last read.
  void FillCertificateTree();
  // The main window shows the page logged in: the token's lists are read again (the token may have
  // changed since the log-in), then the tree is built from them.
  void RefreshCertificateTree();
  void OnBnClickedCancel();
  void OnBnClickedLogin();
  void OnBnClickedView();
  void OnInstallCertificate();

  // Set while the page is logged in; the main window chooses the page's picture and focus by it.
  bool m_bLoggedIn = false;
  // The container of the chosen certificate node, or empty.
  std::wstring m_strSelectedContainer;

 private:
  void ShowListMode();
  void OnLogInDone(CertificateLogIn& logIn);
  void OnSelectionChanged();
  void OnTreeDoubleClick();
  void OnContextMenu(wxContextMenuEvent& event);
  // Runs work on a worker, then, back on the UI thread and only while the window lives, then with the
  // page. The first work in hand is the page's run (CDialog::BeginRun); a log-out may follow it.
  void RunTokenWork(const char* name, std::function<void()> work, std::function<void(CCertificates&)> then);
  bool IsTokenWorkRunning() const { return m_nTokenWork > 0; }
  // The tree's chosen node when it is a certificate ("13=") node: its certificate's index.
  int SelectedCertificateIndex() const;

  TokenContents m_token;
  // The certificate the chosen node stands for (its index in m_token.certs), -1 for none.
  int m_nSelectedCertificate = -1;
  int m_nTokenWork = 0;  // workers of the page whose results have not come back yet
};
