#include "pages/enrol/re_issue_cert.h"

namespace {
constexpr int kNewKeyPair = 1186;
constexpr int kBackupKey = 1189;
}  // namespace

CReIssueCert::CReIssueCert()
    : CEnrolmentForm(2050, REISSUE,
                     {.title = 2051,
                      .cancelButton = 2073,
                      .rowLabels = {2075, 2076, 2077, 2078, 2079, 2080, 2081, 2082, 2083},
                      .customerTypeLabel = 1025,
                      .profileLabel = 2074,
                      .provinceLabel = 2084,
                      .personFrame = 2055,
                      .organisationFrame = 2056,
                      .contactPhoneLabel = 2085,
                      .contactEmailLabel = 2086,
                      .contactPhone = 2070,
                      .contactEmail = 2071}) {}

bool CReIssueCert::OnInitDialog() {
  InitForm(L"252=");
  return true;
}

void CReIssueCert::OnShowWindow(bool show) {
  if (show) {
    ShowForm(L"252=");
    // The request's key options, shown and locked.
    CheckDlgButton(kNewKeyPair, m_bGenerateNewKeyPair ? BST_CHECKED : BST_UNCHECKED);
    ShowItem(kBackupKey, m_bGenerateNewKeyPair);
    CheckDlgButton(kBackupKey, m_bBackupKey ? BST_CHECKED : BST_UNCHECKED);
    EnableItem(kNewKeyPair, false);
    EnableItem(kBackupKey, false);
  }
  ShowContact();
}
