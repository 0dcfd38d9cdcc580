/*
 * Sets up the re-issue form on top of the shared enrolment form: its control ids, its GenCSR and
 * row-change handlers, its texts and the locked display of the request the service prepared. When
 * the form is shown, the selectors are filled before the prepared subject is read into them, and
 * the contact edits are filled last. GenCSR checks the form, then hands the prepared submission
 * and a key source to StartCertificateSubmission. The key source either asks for a new key of
 * m_nKeySize or restores the service's key backup on the worker.
 */
#include "pages/enrol/re_issue_cert.h"

#include <array>

#include "flows/key_restore.h"
#include "pages/enrol/enrolment_submission.h"
#include "pages/page_frame.h"
#include "ui/combo_box.h"

namespace {
constexpr int kNewKeyPair = 1186;
constexpr int kBackupKey = 1189;
constexpr int kGenCsr = 2072;
// Subscriber rows 1 to 9 in row order. The same array goes into the form's controls and the
// EN_CHANGE handlers, so index row reaches MirrorRow as row.
constexpr std::array<int, kSubscriberRowCount> kRowEdits = {2061, 2062, 2063, 2064, 2065, 2066, 2067, 2068, 2069};
}  // namespace

CReIssueCert::CReIssueCert()
    : CEnrolmentForm(2050, REISSUE,
                     {.title = 2051,
                      .cancelButton = 2073,
                      .rowEdits = kRowEdits,
                      .rowLabels = {2075, 2076, 2077, 2078, 2079, 2080, 2081, 2082, 2083},
                      .customerType = 2052,
                      .profile = 2053,
                      .province = 2054,
                      .personIdType = 1091,
                      .orgIdType = 1234,
                      .customerTypeLabel = 1025,
                      .profileLabel = 2074,
                      .provinceLabel = 2084,
                      .personFrame = 2055,
                      .organisationFrame = 2056,
                      .contactPhoneLabel = 2085,
                      .contactEmailLabel = 2086,
                      .contactPhone = 2070,
                      .contactEmail = 2071}) {
  OnCommand(kGenCsr, [this] { OnBnClickedGenCsr(); });
  // Only the contact rows mirror here; row 1 is not copied into row 2.
  for (int row = 0; row < kSubscriberRowCount; ++row) {
    OnNotify(kRowEdits[row], Notify::EN_CHANGE, [this, row] { MirrorRow(row, false); });
  }
}

bool CReIssueCert::OnInitDialog() {
  SetDlgItemLangText(Controls().profileLabel, L"253=");
  SetDlgItemLangText(kGenCsr, L"150=");
  SetDlgItemLangText(Controls().cancelButton, L"151=");
  SetDlgItemLangText(kNewKeyPair, L"319=");
  SetDlgItemLangText(kBackupKey, L"320=");
  SetDlgItemLangText(1204, L"321=");
  InitForm(L"252=");
  return true;
}

void CReIssueCert::OnShowWindow(bool show) {
  if (show) {
    ShowForm(L"252=");
    ShowSelectors();
    // The request's key options, shown and locked.
    CheckDlgButton(kNewKeyPair, m_bGenerateNewKeyPair ? BST_CHECKED : BST_UNCHECKED);
    // The backup box is visible only for a new key pair, yet it always carries
    // m_bBackupKeyEnabled, which OnBnClickedGenCsr reads back from it.
    ShowItem(kBackupKey, m_bGenerateNewKeyPair);
    CheckDlgButton(kBackupKey, m_bBackupKeyEnabled ? BST_CHECKED : BST_UNCHECKED);
    EnableItem(kNewKeyPair, false);
    EnableItem(kBackupKey, false);
    // Identity numbers keep an escaped comma's backslash: the text is not unescaped as a whole.
    ReadPreparedSubject(EscapedCommas::PerValue);
    ShowPreparedProfile(ListedProfiles::All);
    ShowPreparedProvince();
    ShowPreparedRows();
  }
  // After the rows, so that the mirrors leave no trace.
  ShowContact();
}

void CReIssueCert::OnCbnSelchangeCustomerType() { LayOutCustomerType(false, ListedProfiles::All); }

// The checks run before anything is read. A run in progress returns silently, a last responseCode
// of 1 shows "271=", and a province combo at index 0 or with no selection shows "309=".
void CReIssueCert::OnBnClickedGenCsr() {
  if (IsRunGoingOn()) return;
  if (m_nLastResponseCode == 1) {
    pages::ShowPageMessage(*this, L"271=", MB_ICONINFORMATION);
    return;
  }
  if (GetItem<CComboBox>(Controls().province)->GetCurSel() <= 0) {
    pages::ShowPageMessage(*this, L"309=", MB_ICONERROR);
    return;
  }
  m_bBackupKeyEnabled = IsDlgButtonChecked(kBackupKey) == BST_CHECKED;
  const std::optional<SubjectFields> fields = ReadCheckedSubject();
  if (!fields) return;
  // Disabled only once the subject has passed its checks. SubmissionEnded enables it again, or
  // StartCertificateSubmission does when its worker cannot start.
  EnableItem(kGenCsr, false);
  pages::RequestKeyChoiceSource keyChoice;
  if (m_bGenerateNewKeyPair) {
    // Values are captured by copy, so the worker needs nothing from the form. With backup the key
    // is made in software; otherwise the key is made as a pair on the token. Both use m_nKeySize.
    keyChoice = [backup = m_bBackupKeyEnabled, keySize = m_nKeySize] {
      return std::optional<RequestKeyChoice>(backup ? RequestKeyChoice::SoftwareKey(keySize)
                                                    : RequestKeyChoice::TokenPair(keySize));
    };
  } else {
    // The backup is opened on the worker; a restored key goes back to the service enciphered anew.
    keyChoice = [backup = m_bBackupKeyEnabled, keyBackup = m_strKeyBackup, encryptionId = m_nEncryptionId,
                 encryptionKey = m_strEncryptionKey]() -> std::optional<RequestKeyChoice> {
      // A backup that cannot be opened gives no choice, so Submit shows "184=" and ends without
      // sending anything.
      std::optional<SecretText> pkcs8 = OpenKeyBackup(keyBackup, encryptionId, encryptionKey);
      if (!pkcs8) return std::nullopt;
      return RequestKeyChoice::Restored(std::move(*pkcs8), backup);
    };
  }
  // PreparedSubmission runs here on the UI thread, so the token serial is read before the worker
  // starts.
  pages::StartCertificateSubmission(*this, kGenCsr, PreparedSubmission(*fields), std::move(keyChoice));
}
