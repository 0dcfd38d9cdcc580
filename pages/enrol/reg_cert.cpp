#include "pages/enrol/reg_cert.h"

#include "core/lang_text.h"
#include "pages/page_frame.h"

namespace {
constexpr int kTitle = 1241;
constexpr int kContactPhone = 1101;
constexpr int kContactEmail = 1216;
}  // namespace

CRegCert::CRegCert() : CEnrolmentForm(1230, ISSUE, 1240) {
  UseFocusColours({1062, 1063, 1065, 1203, 1067, 1022, 1069, 1071, 1213, kContactPhone, kContactEmail});
}

bool CRegCert::OnInitDialog() {
  SetWindowText(LangText(L"239="));
  SetItemFont(kTitle, pages::PointFont(14, 700));
  SetDlgItemLangText(kTitle, L"239=");
  pages::SetItemsFont(*this, {1073, 1074, 1076, 1152, 1078, 1029, 1080, 1082, 1171, 1084, 1025, 1085, 1041, 1039},
                      pages::PointFont(14, 400, L""));
  SetDlgItemText(1073, pages::RequiredLabel(L"327="));
  SetDlgItemText(1074, pages::RequiredLabel(L"328="));
  SetDlgItemText(1152, pages::RequiredLabel(L"337="));
  SetDlgItemText(1084, pages::RequiredLabel(L"235="));
  SetDlgItemText(1094, pages::RequiredLabel(L"303="));
  SetDlgItemText(1175, pages::RequiredLabel(L"304="));
  m_strCountry = L"VN";
  ScaleFromTemplate();
  return true;
}

void CRegCert::OnShowWindow(bool show) {
  if (show) {
    pages::ShowTitle(*this, kTitle, L"239=");
    m_nSendResult = 0;
  }
  ShowContact(kContactPhone, kContactEmail);
}
