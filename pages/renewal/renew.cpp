#include "pages/renewal/renew.h"

#include "core/lang_text.h"
#include "pages/page_frame.h"

namespace {
constexpr int kTitle = 1118;
constexpr int kNewKeyPair = 1186;
constexpr int kBackupKey = 1196;
constexpr int kCancel = 1042;
}  // namespace

Renew::Renew() : CPopupDialog(139) {
  OnCommand(kCancel, [this] { OnBnClickedCancel(); });
  SetCancelLikeButtons({kCancel});
}

bool Renew::OnInitDialog() {
  SetItemFont(kTitle, pages::PointFont(14, 700));
  pages::SetItemsFont(*this,
                      {1049, 1024, 1054, 1064, 1072, 1075, 1079, 1083, 1138, 1143, 1023, 1026,
                       1030, 1034, 1037, 1040, 1045, 1208, 1179, 1218, 1190},
                      pages::PointFont(14, 400));
  SetWindowText(LangText(L"190="));
  ScaleFromTemplate();
  return true;
}

void Renew::OnShowWindow(bool show) {
  if (!show) return;
  pages::ShowTitle(*this, kTitle, L"190=");
  CheckDlgButton(kNewKeyPair, m_bNewKeyPair ? BST_CHECKED : BST_UNCHECKED);
  ShowItem(kBackupKey, m_bNewKeyPair);
  CheckDlgButton(kBackupKey, m_bBackupKey ? BST_CHECKED : BST_UNCHECKED);
}

void Renew::OnBnClickedCancel() {
  pages::CancelIfOpen(m_confirmCertInfo);
  pages::CancelIfOpen(m_reqConfirm);
  OnCancel();
}
