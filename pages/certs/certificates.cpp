#include "pages/certs/certificates.h"

#include "pages/page_frame.h"
#include "ui/dir_tree_ctrl.h"

namespace {
constexpr int kPicture = 108;
constexpr int kHiddenTitle = 127;
constexpr int kTitle = 1123;
constexpr int kPinLabel = 129;
constexpr int kPin = 130;
constexpr int kLogin = 123;
constexpr int kCancel = 124;
constexpr int kView = 131;
constexpr int kLogout = 133;
constexpr int kTree = 135;
constexpr int kLoginBitmap = 2004;
}  // namespace

CCertificates::CCertificates() : CPageDialog(126) {
  OnCommand(kCancel, [this] { OnBnClickedCancel(); });
  OnCommand(kLogout, [this] { OnBnClickedLogout(); });
  UseFocusColours({kPin});
  SetCancelLikeButtons({kCancel, kLogout});
}

bool CCertificates::OnInitDialog() {
  pages::SetItemsFont(*this, {kHiddenTitle, kTitle}, pages::PixelFont(12, 700));
  pages::SetItemsFont(*this, {kPinLabel, kPin, kTree}, pages::PointFont(14, 400, L""));
  m_bLoggedIn = false;
  ScaleFromTemplate();
  return true;
}

bool CCertificates::PreTranslateMessage(const KeyMessage& message) { return pages::IsEscapeKeyDown(message); }

void CCertificates::ShowLoginMode() {
  SetItemBitmap(kPicture, kLoginBitmap);
  SetDlgItemLangText(kHiddenTitle, L"10=");
  SetDlgItemLangText(kTitle, L"10=");
  for (int id : {kView, kLogout, kTree}) {
    EnableItem(id, false);
    ShowItem(id, false);
  }
  for (int id : {kPin, kLogin, kCancel, kPinLabel}) {
    EnableItem(id, true);
    ShowItem(id, true);
  }
}

void CCertificates::OnBnClickedLogout() {
  if (auto* tree = GetItem<CDirTreeCtrl>(kTree)) tree->DeleteAllItems();
  m_bLoggedIn = false;
  ShowLoginMode();
}

// No certificate list is read before a log-in, so the tree stays empty.
void CCertificates::FillCertificateTree() {
  if (auto* tree = GetItem<CDirTreeCtrl>(kTree)) tree->DeleteAllItems();
}

void CCertificates::OnBnClickedCancel() { SetDlgItemText(kPin, L""); }
