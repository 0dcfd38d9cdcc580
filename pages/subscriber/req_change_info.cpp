/*
 * Change-of-information request page: the holder picks one of the token's certificates, its
 * subject is loaded into nine editable rows and two identity-kind combos, and GenCSR is enabled
 * only when something differs from what was loaded and the needed identity kinds are set.
 * FillFormFromCertificate keeps the loaded values in m_loadedFields and the m_nLoaded members, and
 * UpdateChangedState compares the controls with them after each edit or selection. GenCSR reads
 * and checks the form on the UI thread, then passes a CHANGE_INFO request to
 * StartCertificateRequest, whose callback locks the controls while the run goes on and restores
 * them afterwards.
 */
#include "pages/subscriber/req_change_info.h"

#include <algorithm>
#include <exception>

#include "core/lang_text.h"
#include "core/log.h"
#include "core/text_helpers.h"
#include "flows/subject_text.h"
#include "pages/certificate_request_run.h"
#include "pages/page_frame.h"
#include "pages/service_request.h"
#include "pages/subscriber_form_items.h"
#include "platform/text_convert.h"
#include "ui/color_edit.h"
#include "ui/combo_box.h"

namespace {
constexpr int kTitle = 1241;
constexpr int kGenCsr = 2030;
constexpr int kCancel = 2031;
constexpr int kNewKeyPair = 1186;
constexpr int kBackupKey = 1201;
constexpr int kCertificate = 2029;
constexpr int kProvince = 1089;
constexpr int kProvinceLabel = 1165;
constexpr int kPersonIdType = 1236;
constexpr int kOrgIdType = 1239;
// Row labels and edits pair up by index, top to bottom.
constexpr std::array<int, kSubscriberRowCount> kRowLabels = {1128, 1192, 1149, 1141, 1036, 1131, 1146, 1136, 1155};
constexpr std::array<int, kSubscriberRowCount> kRowEdits = {1158, 1224, 1199, 1188, 1033, 1161, 1195, 1174, 1206};
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kLockedColour = 0xC8C8C8;

}  // namespace

CReqChangeInfo::CReqChangeInfo() : CPopupDialog(2028) {
  OnCommand(kGenCsr, [this] { OnBnClickedGencsr(); });
  OnCommand(kCancel, [this] { OnBnClickedCancel(); });
  OnCommand(kNewKeyPair, [this] { OnBnClickedNewKeyPair(); });
  OnNotify(kCertificate, Notify::CBN_SELCHANGE, [this] { OnCbnSelchangeCertificate(); });
  OnNotify(kPersonIdType, Notify::CBN_SELCHANGE, [this] { OnCbnSelchangePersonIdType(); });
  OnNotify(kOrgIdType, Notify::CBN_SELCHANGE, [this] { OnCbnSelchangeOrgIdType(); });
  // Every row edit re-evaluates whether GenCSR may be pressed.
  for (int id : kRowEdits) OnNotify(id, Notify::EN_CHANGE, [this] { UpdateChangedState(); });
  OnNotify(kProvince, Notify::CBN_SELCHANGE, [this] { UpdateChangedState(); });
  UseFocusColours({1158, 1224, 1199, 1188, 1033, 1161, 1195, 1174, 1206});
  UseFlatEdits({1158, 1224, 1199, 1188, 1033, 1161, 1195, 1174, 1206});
  SetCancelLikeButtons({kCancel});
}

bool CReqChangeInfo::OnInitDialog() {
  SetItemFont(kTitle, pages::PointFont(14, 700));
  pages::SetItemsFont(*this, {1128, 1192, 1149, 1141, 1036, 1131, 1146, 1136, 1155, 1025}, pages::PointFont(14, 400));
  SetDlgItemText(1128, pages::RequiredLabel(L"327="));
  SetDlgItemText(1192, pages::RequiredLabel(L"328="));
  SetDlgItemText(1141, pages::RequiredLabel(L"332="));
  SetWindowText(LangText(L"244="));
  m_strCountry = L"VN";
  ScaleFromTemplate();
  return true;
}

void CReqChangeInfo::OnShowWindow(bool show) {
  if (!show) return;
  pages::ShowTitle(*this, kTitle, L"244=");
  // The full kind lists; FillFormFromCertificate narrows the person kinds to the chosen
  // certificate's type.
  pages::FillWithKinds(*GetItem<CComboBox>(kPersonIdType), kPersonIdKinds, kIdKindCount);
  GetItem<CComboBox>(kPersonIdType)->SetCurSel(0);
  pages::FillWithKinds(*GetItem<CComboBox>(kOrgIdType), kOrgIdKinds, kIdKindCount);
  GetItem<CComboBox>(kOrgIdType)->SetCurSel(0);
  m_strTokenSerial = pages::ReadTokenSerial();
  m_certificates.Read(*this, kCertificate);
  auto* provinces = GetItem<CComboBox>(kProvince);
  provinces->ResetContent();
  // Appended in m_provinces' order, so a combo index is also an index into m_provinces.
  for (const std::wstring& name : m_provinces) provinces->InsertString(-1, name);
  if (!m_provinces.empty()) provinces->SetCurSel(0);

  const bool any = !m_certificates.empty();
  if (any) {
    // Chooses the certificate remembered by ShowChosenCertificate in an earlier run, by
    // thumbprint, then by serial.
    m_certificates.Preselect(*this, kCertificate, m_strThumbprint, m_strCertSerial);
    ShowChosenCertificate();
  }
  pages::ShowKeyOptions(*this, kNewKeyPair, kBackupKey, m_bNewKeyPair, m_bBackupKey);
  EnableItem(kCertificate, any);
  // These come after ShowChosenCertificate, whose change check may have enabled GenCSR; a shown
  // page starts with it disabled until the next change.
  EnableItem(kGenCsr, false);
  m_bChanged = false;
}

void CReqChangeInfo::OnCbnSelchangeCertificate() { ShowChosenCertificate(); }

void CReqChangeInfo::ShowChosenCertificate() {
  const CertContext* certificate = m_certificates.Chosen(*this, kCertificate);
  if (!certificate) return;
  FillFormFromCertificate(*certificate);
  const CertificateFacts facts = ReadCertificateFacts(*certificate);
  // Remembered so that the next show preselects the same certificate.
  m_strCertSerial = facts.SerialUpper();
  m_strThumbprint = Utf8ToWide(facts.thumbprint);
  // The certificate's subject, replaced by the form's subject when GenCSR is pressed.
  m_strSubjectDn = facts.subjectText;
}

void CReqChangeInfo::FillFormFromCertificate(const CertContext& certificate) {
  for (int row = 0; row < kSubscriberRowCount; ++row) {
    auto* edit = GetItem<CColorEdit>(kRowEdits[row]);
    // Every row starts editable, white and visible with its label emptied, undoing the last
    // certificate's layout.
    edit->SetReadOnlyColored(0);
    edit->SetBkColor(kWhite);
    ShowItem(kRowEdits[row], true);
    SetDlgItemText(kRowLabels[row], L"");
  }
  EnableItem(kPersonIdType, false);
  EnableItem(kOrgIdType, false);

  const CertificateFacts facts = ReadCertificateFacts(certificate);
  m_nCustomerType = CertificateCustomerType(facts, m_certificateInfos);
  const CertificateSubscriber subscriber = ReadCertificateSubscriber(facts, m_nCustomerType);

  auto* person = GetItem<CComboBox>(kPersonIdType);
  auto* organisation = GetItem<CComboBox>(kOrgIdType);
  pages::FillWithKinds(*person, kPersonIdKinds, OfferedPersonIdKinds(m_nCustomerType));
  // The kind indices come from the certificate and select within the lists filled just before.
  person->SetCurSel(subscriber.person.kind);
  organisation->SetCurSel(subscriber.organisation.kind);

  const auto& parts = SubscriberRows(m_nCustomerType);
  const auto values = EditableSubscriberRows(subscriber);
  for (int row = 0; row < kSubscriberRowCount; ++row) {
    // A row's label depends on the customer type and on both kinds chosen now.
    const RowLabel label = SubscriberRowLabel(m_nCustomerType, row, person->GetCurSel(), organisation->GetCurSel());
    SetDlgItemText(kRowLabels[row], pages::RowLabelText(label));
    if (parts[row] == SubjectPart::None) {
      ShowItem(kRowEdits[row], false);
      continue;
    }
    SetDlgItemText(kRowEdits[row], values[row]);
    // The identity numbers are the certificate's: shown, not changed.
    if (parts[row] == SubjectPart::PersonNumber || parts[row] == SubjectPart::OrgNumber) {
      auto* edit = GetItem<CColorEdit>(kRowEdits[row]);
      edit->SetBkColor(kLockedColour);
      edit->SetReadOnlyColored(1);
    }
  }

  const std::wstring province = TrimWhiteSpace(subscriber.subject.st);
  // Matched with blanks trimmed on both sides; with no match the province combo keeps its current
  // choice.
  const auto found = std::ranges::find_if(m_provinces, [&](const std::wstring& name) { return TrimWhiteSpace(name) == province; });
  if (found != m_provinces.end()) GetItem<CComboBox>(kProvince)->SetCurSel(static_cast<int>(found - m_provinces.begin()));
  if (m_nCustomerType == PERSONAL) SetDlgItemText(kProvinceLabel, LangText(L"235="));

  // The kind that does not apply to the type is reset to 0 and disabled below.
  if (m_nCustomerType == ENTERPRISE) person->SetCurSel(0);
  if (m_nCustomerType == PERSONAL) organisation->SetCurSel(0);
  EnableItem(kPersonIdType, m_nCustomerType != ENTERPRISE);
  EnableItem(kOrgIdType, m_nCustomerType != PERSONAL);

  // The snapshot is taken after every adjustment, so loading a certificate never counts as a
  // change.
  for (int row = 0; row < kSubscriberRowCount; ++row) m_loadedFields[row] = GetDlgItemText(kRowEdits[row]);
  m_nLoadedProvince = GetItem<CComboBox>(kProvince)->GetCurSel();
  m_nLoadedPersonIdType = person->GetCurSel();
  m_nLoadedOrgIdType = organisation->GetCurSel();
  UpdateChangedState();
}

void CReqChangeInfo::OnBnClickedNewKeyPair() {
  // Reloads the chosen certificate into the form, so edits typed before the click are replaced by
  // its values.
  OnCbnSelchangeCertificate();
  const int check = IsDlgButtonChecked(kNewKeyPair);
  // Any other button state leaves m_bNewKeyPair and the backup box as they were.
  if (check == BST_CHECKED || check == BST_UNCHECKED) {
    m_bNewKeyPair = check == BST_CHECKED;
    ShowItem(kBackupKey, m_bNewKeyPair);
  }
  UpdateChangedState();
}

void CReqChangeInfo::UpdateChangedState() {
  // A new key pair alone counts as a change; the loop stops at the first row that differs.
  bool changed = m_bNewKeyPair;
  for (int row = 0; row < kSubscriberRowCount && !changed; ++row) {
    changed = GetDlgItemText(kRowEdits[row]) != m_loadedFields[row];
  }
  const int person = GetItem<CComboBox>(kPersonIdType)->GetCurSel();
  const int organisation = GetItem<CComboBox>(kOrgIdType)->GetCurSel();
  if (!changed) {
    changed = GetItem<CComboBox>(kProvince)->GetCurSel() != m_nLoadedProvince || person != m_nLoadedPersonIdType ||
              organisation != m_nLoadedOrgIdType;
  }
  // A subject needs its identity kinds: both for a staff member, one of them for the others.
  const bool kindsMissing =
      m_nCustomerType == STAFF ? (person == 0 || organisation == 0) : (person == 0 && organisation == 0);
  m_bChanged = changed && !kindsMissing;
  // GenCSR stays disabled while a run of the page goes on, whatever has changed.
  EnableItem(kGenCsr, m_bChanged && !IsRunGoingOn());
}

void CReqChangeInfo::RelabelRows(std::initializer_list<int> rows) {
  const int person = GetItem<CComboBox>(kPersonIdType)->GetCurSel();
  const int organisation = GetItem<CComboBox>(kOrgIdType)->GetCurSel();
  for (int row : rows) {
    SetDlgItemText(kRowLabels[row], pages::RowLabelText(SubscriberRowLabel(m_nCustomerType, row, person, organisation)));
  }
}

void CReqChangeInfo::OnCbnSelchangePersonIdType() {
  // Rows whose labels follow the kinds: row 1 for PERSONAL, rows 1 and 8 for STAFF, row 3 for
  // ENTERPRISE.
  if (m_nCustomerType == PERSONAL) RelabelRows({1});
  if (m_nCustomerType == STAFF) RelabelRows({1, 8});
  UpdateChangedState();
}

void CReqChangeInfo::OnCbnSelchangeOrgIdType() {
  if (m_nCustomerType == ENTERPRISE) RelabelRows({3});
  if (m_nCustomerType == STAFF) RelabelRows({1, 8});
  UpdateChangedState();
}

bool CReqChangeInfo::PreTranslateMessage(const KeyMessage& message) {
  // A refused key is swallowed before it reaches the focused control.
  if (pages::IsRefusedSubscriberChar(message)) return true;
  return CPopupDialog::PreTranslateMessage(message);
}

void CReqChangeInfo::OnOK() {
  // Enter sends the request only when GenCSR could be pressed; otherwise it cancels the page.
  if (m_bChanged) {
    OnBnClickedGencsr();
  } else {
    OnBnClickedCancel();
  }
}

void CReqChangeInfo::OnBnClickedGencsr() {
  if (IsRunGoingOn()) return;
  // Disabled before the run starts, so a second press cannot start another request.
  EnableItem(kGenCsr, false);
  try {
    RequestCertificateThread();
  } catch (const std::exception& e) {
    WriteLog("The change request could not start: %s", e.what());
    pages::ShowPageMessage(*this, L"184=", MB_ICONERROR);
    // The run never started, so GenCSR's state is worked out again from the form.
    UpdateChangedState();
  }
}

// The form is read on the UI thread when GenCSR is pressed; the worker only sends what was read.
void CReqChangeInfo::RequestCertificateThread() {
  m_strCountry = L"VN";
  m_bBackupKey = IsDlgButtonChecked(kBackupKey) == BST_CHECKED;
  m_bNewKeyPair = IsDlgButtonChecked(kNewKeyPair) == BST_CHECKED;

  SubscriberForm form;
  form.customerType = m_nCustomerType;
  for (int row = 0; row < kSubscriberRowCount; ++row) form.rows[row] = GetDlgItemText(kRowEdits[row]);
  const auto* province = GetItem<CComboBox>(kProvince);
  const int provinceIndex = province->GetCurSel();
  // No province chosen gives an empty province.
  form.province = provinceIndex >= 0 ? province->GetLBText(provinceIndex) : std::wstring();
  form.country = m_strCountry;
  form.personIdType = GetItem<CComboBox>(kPersonIdType)->GetCurSel();
  form.orgIdType = GetItem<CComboBox>(kOrgIdType)->GetCurSel();
  const SubjectFields fields = SubjectFieldsFromForm(form);
  // A missing field is reported before a bad e-mail; only one message is shown.
  const std::wstring_view refusal = CheckSubjectFields(fields) != SubjectRefusal::None ? kMissingFieldKey
                                    : !IsEncodableEmail(fields)                      ? kBadEmailKey
                                                                                     : std::wstring_view();
  if (!refusal.empty()) {
    pages::ShowPageMessage(*this, refusal, MB_ICONERROR);
    // Re-enables GenCSR, which was disabled before this call, as the form allows.
    UpdateChangedState();
    return;
  }

  // The country kept from the previous request info overrides the one built from the fields.
  const std::wstring country = m_requestInfo.c;
  m_requestInfo = RequestInfoFromSubjectFields(fields);
  m_requestInfo.c = country;
  m_strCertType = CustomerTypeToText(m_nCustomerType);
  m_strSubjectDn = ToServiceSubject(fields);

  CertificateRequestMembers members;
  members.type = CHANGE_INFO;
  members.subjectDn = m_strSubjectDn;
  members.certType = m_strCertType;
  members.oldSerialNumber = m_strCertSerial;
  members.thumbprint = m_strThumbprint;
  members.generateNewKeyPair = m_bNewKeyPair;
  // A key backup only of a key that the change makes.
  members.backupKeyEnabled = m_bNewKeyPair && m_bBackupKey;
  // The CA name is set only when CA profiles were given.
  if (m_pCaProfiles) members.caName = m_pCaProfiles->caName;
  CertificateRequestCall call{m_strWsUrl, m_strTokenSerial, std::move(members), L"279=", L"278="};
  // The callback is called with running true while the request goes on and false once it has
  // ended.
  pages::StartCertificateRequest(*this, std::move(call), [](CDialog& page, bool running) {
    static_cast<CReqChangeInfo&>(page).LockWhileRequesting(running);
  });
}

void CReqChangeInfo::LockWhileRequesting(bool running) {
  for (int id : kRowEdits) EnableItem(id, !running);
  for (int id : {kCertificate, kProvince, kNewKeyPair, kBackupKey, kCancel}) EnableItem(id, !running);
  // The kind combos come back only for the types that use them, as FillFormFromCertificate leaves
  // them.
  EnableItem(kPersonIdType, !running && m_nCustomerType != ENTERPRISE);
  EnableItem(kOrgIdType, !running && m_nCustomerType != PERSONAL);
  if (running) {
    EnableItem(kGenCsr, false);
  } else {
    // When the run ends, GenCSR's state is worked out again from the form.
    UpdateChangedState();
  }
}

void CReqChangeInfo::OnBnClickedCancel() {
  // Open confirmation pages are cancelled before the page itself.
  pages::CancelIfOpen(m_confirmCertInfo);
  pages::CancelIfOpen(m_reqConfirm);
  OnCancel();
}
