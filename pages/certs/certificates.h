#pragma once

#include <functional>
#include <string>

#include "token/token_contents.h"
#include "ui/dialog.h"
#include "ui/tree_node.h"

class wxContextMenuEvent;
class wxTreeItemId;

// The certificate panel (template 126): the PIN log-in view, and after the log-in the token's
// certificates and key pairs as a tree, with the viewer, the installation of a .cer file and the
// log-out. Token work runs on workers, which also make the tree's nodes from what they read; their
// results reach the panel only while its window lives, and the UI thread only puts the nodes in.
class CCertificates : public CPageDialog {
 public:
  CCertificates();

  bool OnInitDialog() override;
  // Enter logs in while the PIN entry shows, and does nothing in the certificate view.
  void OnOK() override;
  bool PreTranslateMessage(const KeyMessage& message) override;
  void OnShowWindow(bool show) override;

  // The PIN log-in view; the log-in flag, the tree and the token's lists stay as they are.
  void ShowLoginMode();
  // Empties the tree, logs the session out and shows the log-in view.
  void OnBnClickedLogout();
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
  // The token's lists as a worker read them, and the tree's nodes it made from them.
  struct CertificateListing {
    TokenContents token;
    std::vector<ui::TreeNode> nodes;
  };

  // The PIN entry and its buttons, with the focus in the entry, while the log-in view shows.
  void ShowLogInFields();
  void ShowListMode(std::vector<ui::TreeNode> nodes);
  void OnLogInDone(CertificateLogIn& logIn, std::vector<ui::TreeNode> nodes);
  void ShowListing(CertificateListing listing);
  // Tells the holder that the token could not be read whole (nothing read is shown as the token).
  void SayTokenNotReadWhole();
  // Puts the token's tree in, nothing selected (the same nodes as shown stay).
  void FillCertificateTree(std::vector<ui::TreeNode> nodes);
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
  std::vector<ui::TreeNode> m_shownNodes;  // what the tree shows
  // The certificate the chosen node stands for (its index in m_token.certs), -1 for none.
  int m_nSelectedCertificate = -1;
  int m_nTokenWork = 0;  // workers of the page whose results have not come back yet
};
