#include "pages/certs/cert_delete.h"

#include "core/lang_text.h"
#include "pages/page_frame.h"

namespace {
constexpr int kTitle = 2146;
constexpr int kCancel = 2160;
}  // namespace

CCertDelete::CCertDelete() : CPopupDialog(2145) {
  OnCommand(kCancel, [this] { OnBnClickedCancel(); });
  SetCancelLikeButtons({kCancel});
}

bool CCertDelete::OnInitDialog() {
  SetWindowText(LangText(L"12="));
  SetItemFont(kTitle, pages::PointFont(14, 700));
  pages::SetItemsFont(*this,
                      {2173, 2161, 2162, 2163, 2164, 2165, 2166, 2167, 2168, 2169, 2170, 2175,
                       2147, 2148, 2149, 2150, 2151, 2152, 2153, 2154, 2155},
                      pages::PointFont(14, 400));
  SetDlgItemText(2171, pages::RequiredLabel(L"303="));
  SetDlgItemText(2172, pages::RequiredLabel(L"304="));
  ScaleFromTemplate();
  return true;
}

void CCertDelete::OnShowWindow(bool show) {
  if (!show) return;
  pages::ShowTitle(*this, kTitle, L"12=");
}

void CCertDelete::OnBnClickedCancel() {
  pages::CancelIfOpen(m_codePrompt);
  OnCancel();
}
