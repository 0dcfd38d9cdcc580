#include "pages/token/req_unlock.h"

#include "core/lang_text.h"
#include "pages/page_frame.h"

namespace {
constexpr int kTitle = 2037;
constexpr int kPhone = 1055;
constexpr int kEmail = 1058;
constexpr int kCancel = 1098;
}  // namespace

CReqUnlock::CReqUnlock() : CPopupDialog(141) {
  OnCommand(kCancel, [this] { OnBnClickedCancel(); });
  UseFocusColours({kPhone, kEmail});
  SetCancelLikeButtons({kCancel});
}

bool CReqUnlock::OnInitDialog() {
  SetWindowText(LangText(L"300="));
  SetItemFont(kTitle, pages::PointFont(14, 700));
  pages::SetItemsFont(*this, {1051, 1053}, pages::PointFont(14, 400));
  ScaleFromTemplate();
  return true;
}

void CReqUnlock::OnShowWindow(bool show) {
  if (!show) return;
  pages::ShowTitle(*this, kTitle, L"300=");
}

void CReqUnlock::OnBnClickedCancel() { OnCancel(); }
