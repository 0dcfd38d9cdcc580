#include "pages/certs/req_license.h"

#include "core/lang_text.h"
#include "pages/page_frame.h"
#include "ui/combo_box.h"

namespace {
constexpr int kTitle = 2088;
constexpr int kCertificate = 2090;
}  // namespace

CReqLicense::CReqLicense() : CPopupDialog(2087) {
  OnCommand(IDOK, [this] { OnBnClickedDownload(); });
  SetCancelLikeButtons({IDCANCEL});
}

bool CReqLicense::OnInitDialog() {
  SetWindowText(LangText(L"46="));
  SetItemFont(kTitle, pages::PointFont(14, 700));
  const wxFont body = pages::PointFont(14, 400);
  SetItemFont(2089, body);
  for (int id = 2091; id <= 2110; ++id) SetItemFont(id, body);
  ScaleFromTemplate();
  return true;
}

void CReqLicense::OnShowWindow(bool show) {
  if (!show) return;
  pages::ShowTitle(*this, kTitle, L"46=");
}

// Without a certificate in the list there is nothing to download.
void CReqLicense::OnBnClickedDownload() {
  const auto* certificates = GetItem<CComboBox>(kCertificate);
  if (!certificates || certificates->GetCount() == 0) {
    MessageBox(LangText(L"201="), LangText(L"90="), MB_ICONERROR);
  }
}
