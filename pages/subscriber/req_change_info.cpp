#include "pages/subscriber/req_change_info.h"

#include "core/lang_text.h"
#include "pages/page_frame.h"

namespace {
constexpr int kTitle = 1241;
constexpr int kCancel = 2031;
}  // namespace

CReqChangeInfo::CReqChangeInfo() : CPopupDialog(2028) {
  OnCommand(kCancel, [this] { OnBnClickedCancel(); });
  UseFocusColours({1158, 1224, 1199, 1188, 1033, 1161, 1195, 1174, 1206});
  SetCancelLikeButtons({kCancel});
}

bool CReqChangeInfo::OnInitDialog() {
  SetItemFont(kTitle, pages::PointFont(14, 700));
  pages::SetItemsFont(*this, {1128, 1192, 1149, 1141, 1036, 1131, 1146, 1136, 1155, 1025}, pages::PointFont(14, 400));
  SetDlgItemText(1128, pages::RequiredLabel(L"327="));
  SetDlgItemText(1192, pages::RequiredLabel(L"328="));
  SetDlgItemText(1141, pages::RequiredLabel(L"332="));
  SetWindowText(LangText(L"244="));
  ScaleFromTemplate();
  return true;
}

void CReqChangeInfo::OnShowWindow(bool show) {
  if (show) pages::ShowTitle(*this, kTitle, L"244=");
}

void CReqChangeInfo::OnBnClickedCancel() {
  pages::CancelIfOpen(m_confirmCertInfo);
  pages::CancelIfOpen(m_reqConfirm);
  OnCancel();
}
