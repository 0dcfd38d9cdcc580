#include "pages/enrol/re_issue_cert.h"

#include "core/lang_text.h"
#include "pages/page_frame.h"

namespace {
constexpr int kTitle = 2051;
constexpr int kContactPhone = 2070;
constexpr int kContactEmail = 2071;
constexpr int kNewKeyPair = 1186;
constexpr int kBackupKey = 1189;
}  // namespace

CReIssueCert::CReIssueCert() : CEnrolmentForm(2050, REISSUE, 2073) {}

bool CReIssueCert::OnInitDialog() {
  SetWindowText(LangText(L"252="));
  SetItemFont(kTitle, pages::PointFont(14, 700));
  SetDlgItemLangText(kTitle, L"239=");
  pages::SetItemsFont(*this, {2075, 2076, 2077, 2078, 2079, 2080, 2081, 2082, 2083, 2084, 1025, 2074, 2056, 2055},
                      pages::PointFont(14, 400, L""));
  SetDlgItemText(2075, pages::RequiredLabel(L"327="));
  SetDlgItemText(2076, pages::RequiredLabel(L"328="));
  SetDlgItemText(2078, pages::RequiredLabel(L"337="));
  SetDlgItemText(2084, pages::RequiredLabel(L"235="));
  SetDlgItemText(2085, pages::RequiredLabel(L"303="));
  SetDlgItemText(2086, pages::RequiredLabel(L"304="));
  ScaleFromTemplate();
  return true;
}

void CReIssueCert::OnShowWindow(bool show) {
  if (show) {
    pages::ShowTitle(*this, kTitle, L"252=");
    m_nSendResult = 0;
    // The request's key options, shown and locked.
    CheckDlgButton(kNewKeyPair, m_bGenerateNewKeyPair ? BST_CHECKED : BST_UNCHECKED);
    ShowItem(kBackupKey, m_bGenerateNewKeyPair);
    CheckDlgButton(kBackupKey, m_bBackupKey ? BST_CHECKED : BST_UNCHECKED);
    EnableItem(kNewKeyPair, false);
    EnableItem(kBackupKey, false);
  }
  ShowContact(kContactPhone, kContactEmail);
}
