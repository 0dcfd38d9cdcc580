/*
 * Sets up the registration form on top of the shared enrolment form and drives its two ways of
 * asking for a certificate. A form the user filled in sends the subscriber's data through
 * StartCertificateRequest, so the service can prepare a request. A form carrying a prepared
 * request is filled from it, locked, and sends the key request through StartCertificateSubmission.
 * The edits in kEdits share focus colours and the read-only look: white and editable for a free
 * form, grey and read-only for a prepared one. Row edits call MirrorRow with intoOrganisationRow
 * set.
 */
#include "pages/enrol/reg_cert.h"

#include <array>

#include "core/text_helpers.h"
#include "pages/certificate_request_run.h"
#include "pages/enrol/enrolment_submission.h"
#include "pages/page_frame.h"
#include "pages/service_request.h"
#include "ui/color_edit.h"
#include "ui/combo_box.h"

namespace {

constexpr int kGenCsr = 1237;
constexpr int kBackupKey = 1185;
constexpr int kContactPhone = 1101;
constexpr int kContactEmail = 1216;
constexpr std::array<int, kSubscriberRowCount> kRowEdits = {1062, 1063, 1065, 1203, 1067, 1022, 1069, 1071, 1213};
// The row ids in kRowEdits order, followed by the two contact edits. The ids are written out again
// rather than taken from kRowEdits, so the two arrays must change together.
constexpr std::array<int, kSubscriberRowCount + 2> kEdits = {1062, 1063, 1065, 1203, 1067,         1022,
                                                              1069, 1071, 1213, kContactPhone, kContactEmail};
// Red, green and blue all equal 200 (0xC8), which makes a light grey in any byte order.
constexpr COLORREF kLockedColour = 0xC8C8C8;

}  // namespace

CRegCert::CRegCert()
    : CEnrolmentForm(1230, ISSUE,
                     {.title = 1241,
                      .cancelButton = 1240,
                      .rowEdits = kRowEdits,
                      .rowLabels = {1073, 1074, 1076, 1152, 1078, 1029, 1080, 1082, 1171},
                      .customerType = 1235,
                      .profile = 1097,
                      .province = 1088,
                      .personIdType = 1229,
                      .orgIdType = 1231,
                      .customerTypeLabel = 1025,
                      .profileLabel = 1085,
                      .provinceLabel = 1084,
                      .personFrame = 1039,
                      .organisationFrame = 1041,
                      .contactPhoneLabel = 1094,
                      .contactEmailLabel = 1175,
                      .contactPhone = kContactPhone,
                      .contactEmail = kContactEmail}) {
  OnCommand(kGenCsr, [this] { OnBnClickedGenCsr(); });
  for (int id : kEdits) UseFocusColours({id});
  OnNotify(Controls().customerType, Notify::CBN_SELCHANGE, [this] { OnCbnSelchangeCustomerType(); });
  OnNotify(Controls().personIdType, Notify::CBN_SELCHANGE, [this] { OnCbnSelchangePersonIdType(); });
  OnNotify(Controls().orgIdType, Notify::CBN_SELCHANGE, [this] { OnCbnSelchangeOrgIdType(); });
  for (int row = 0; row < kSubscriberRowCount; ++row) {
    OnNotify(kRowEdits[row], Notify::EN_CHANGE, [this, row] { MirrorRow(row, true); });
  }
}

bool CRegCert::OnInitDialog() {
  SetDlgItemLangText(Controls().profileLabel, L"194=");
  SetDlgItemLangText(kGenCsr, L"150=");
  SetDlgItemLangText(Controls().cancelButton, L"151=");
  SetDlgItemLangText(kBackupKey, L"320=");
  InitForm(L"239=");
  return true;
}

void CRegCert::OnShowWindow(bool show) {
  if (show) {
    ShowForm(L"239=");
    ShowSelectors();
    // The box is enabled before the branch. A prepared request disables it again in
    // ShowPreparedRequest, while a free form leaves it enabled and unchecked. ShowContact below
    // runs whether the window is shown or hidden.
    EnableItem(kBackupKey, true);
    if (m_bPreparedRequest) {
      ShowPreparedRequest();
    } else {
      // Undoes the read-only state that ShowPreparedRequest sets, in case a prepared run came
      // before.
      for (int id : kEdits) GetItem<CColorEdit>(id)->SetReadOnlyColored(0);
      EnableItem(Controls().orgIdType, true);
      CheckDlgButton(kBackupKey, BST_UNCHECKED);
    }
  }
  ShowContact();
}

void CRegCert::OnCbnSelchangeCustomerType() {
  for (int id : kRowEdits) GetItem<CColorEdit>(id)->SetReadOnlyColored(0);
  // The rows are unlocked before the layout. Person kinds are refilled only when no prepared
  // request is being served.
  LayOutCustomerType(!m_bPreparedRequest, ListedProfiles::ForIssue);
}

void CRegCert::OnCbnSelchangePersonIdType() { RelabelIdentityRows(); }

void CRegCert::OnCbnSelchangeOrgIdType() { RelabelIdentityRows(); }

// Unlike the re-issue form, the subject text is unescaped as a whole, and only the profiles for
// issue are listed. The lock comes after the rows are filled, with grey background and read-only
// state set on each edit of kEdits.
void CRegCert::ShowPreparedRequest() {
  CheckDlgButton(kBackupKey, m_bBackupKeyEnabled ? BST_CHECKED : BST_UNCHECKED);
  EnableItem(kBackupKey, false);
  ReadPreparedSubject(EscapedCommas::WholeText);
  ShowPreparedProfile(ListedProfiles::ForIssue);
  ShowPreparedProvince();
  ShowPreparedRows();
  for (int id : kEdits) {
    auto* edit = GetItem<CColorEdit>(id);
    edit->SetBkColor(kLockedColour);
    edit->SetReadOnlyColored(1);
  }
}

// The same order as re-issue, plus a profile check before the province check: a profile at index 0
// or with no selection shows "308=". After the checks, m_bPreparedRequest picks the path.
void CRegCert::OnBnClickedGenCsr() {
  if (IsRunGoingOn()) return;
  if (m_nLastResponseCode == 1) {
    pages::ShowPageMessage(*this, L"271=", MB_ICONINFORMATION);
    return;
  }
  if (GetItem<CComboBox>(Controls().profile)->GetCurSel() <= 0) {
    pages::ShowPageMessage(*this, L"308=", MB_ICONERROR);
    return;
  }
  if (GetItem<CComboBox>(Controls().province)->GetCurSel() <= 0) {
    pages::ShowPageMessage(*this, L"309=", MB_ICONERROR);
    return;
  }
  if (m_bPreparedRequest) {
    SendCsr();
  } else {
    RequestCertificate();
  }
}

void CRegCert::SendCsr() {
  const bool backup = IsDlgButtonChecked(kBackupKey) == BST_CHECKED;
  const std::optional<SubjectFields> fields = ReadCheckedSubject();
  if (!fields) return;
  EnableItem(kGenCsr, false);
  const int keySize = m_nKeySize;
  // Everything the key source needs is captured by value. With the backup box ticked the key is
  // made in software; otherwise it is made as a token pair. Both use m_nKeySize.
  pages::StartCertificateSubmission(*this, kGenCsr, PreparedSubmission(*fields), [backup, keySize] {
    return std::optional<RequestKeyChoice>(backup ? RequestKeyChoice::SoftwareKey(keySize)
                                                  : RequestKeyChoice::TokenPair(keySize));
  });
}

void CRegCert::RequestCertificate() {
  const bool backup = IsDlgButtonChecked(kBackupKey) == BST_CHECKED;
  // The contact edits are copied into the members before the subject is read and checked. Blanks
  // are removed from the telephone number only once the check passes.
  m_strPhoneContract = GetDlgItemText(kContactPhone);
  m_strEmailContract = GetDlgItemText(kContactEmail);
  const std::optional<SubjectFields> fields = ReadCheckedSubject();
  if (!fields) return;
  m_strPhoneContract = RemoveSpaces(m_strPhoneContract);
  // The combo's first entry is not a profile, so combo index 3 picks listed profile 2. A missing
  // profile answer, group or position yields no profile, and "308=" is shown.
  m_nProfileIndex = GetItem<CComboBox>(Controls().profile)->GetCurSel() - 1;
  const ws::ProfileGroup* group = m_pCaProfiles ? ProfileGroupOf(*m_pCaProfiles, fields->customerType) : nullptr;
  const ws::CertificationProfileDetail* profile =
      ListedProfileAt(group, ListedProfiles::ForIssue, static_cast<std::size_t>(m_nProfileIndex));
  if (!profile) {
    pages::ShowPageMessage(*this, L"308=", MB_ICONERROR);
    return;
  }
  // The subject DN and token serial are also kept in members as the record of the last request.
  m_strSubjectDn = ToServiceSubject(*fields);
  m_strTokenSerial = pages::ReadTokenSerial();

  CertificateRequestCall call;
  call.endpoint = m_strWsUrl;
  call.tokenSerial = m_strTokenSerial;
  call.members.type = static_cast<RequestType>(m_nRequestType);
  call.members.subjectDn = m_strSubjectDn;
  call.members.certType = CustomerTypeToText(fields->customerType);
  call.members.backupKeyEnabled = backup;
  call.members.certificationProfileId = profile->certificationProfileId;
  call.members.phoneContract = m_strPhoneContract;
  call.members.emailContract = m_strEmailContract;
  call.transportKey = L"277=";
  call.acceptedKey = L"272=";
  // The run's callback sets GenCSR: disabled while running, enabled afterwards.
  pages::StartCertificateRequest(*this, std::move(call),
                                 [](CDialog& page, bool running) { page.EnableItem(kGenCsr, !running); });
}
