#include "pages/enrol/reg_cert.h"

#include <array>
#include <span>

#include "core/lang_text.h"
#include "flows/profile_choice.h"
#include "flows/subject_text.h"
#include "flows/subscriber_rows.h"
#include "pages/page_frame.h"
#include "ui/color_edit.h"
#include "ui/combo_box.h"

namespace {

constexpr int kCustomerType = 1235;
constexpr int kProfile = 1097;
constexpr int kProvince = 1088;
constexpr int kProvinceLabel = 1084;
constexpr int kPersonIdType = 1229;
constexpr int kOrgIdType = 1231;
constexpr int kBackupKey = 1185;
constexpr int kGenCsr = 1237;
constexpr int kCancel = 1240;
constexpr int kContactPhone = 1101;
constexpr int kContactEmail = 1216;
constexpr std::array<int, kSubscriberRowCount> kRowEdits = {1062, 1063, 1065, 1203, 1067, 1022, 1069, 1071, 1213};
constexpr std::array<int, kSubscriberRowCount> kRowLabels = {1073, 1074, 1076, 1152, 1078, 1029, 1080, 1082, 1171};
constexpr std::array<int, kSubscriberRowCount + 2> kEdits = {1062, 1063, 1065, 1203, 1067, 1022,     1069,
                                                              1071, 1213, kContactPhone, kContactEmail};
constexpr COLORREF kLockedColour = 0xC8C8C8;

std::wstring Label(const RowLabel& label) {
  if (label.key.empty()) return {};
  return label.required ? pages::RequiredLabel(label.key) : LangText(label.key);
}

// The template's combos sort what AddString adds; the forms' items keep their order, since an item's
// index is its meaning (a customer type, a kind, a profile's position, the prompt first).
void Append(CComboBox* combo, const std::wstring& text) { combo->InsertString(-1, text); }

// Empties the combo and fills it with the texts of the item keys.
void FillWithKeys(CComboBox* combo, std::span<const std::wstring_view> keys) {
  combo->ResetContent();
  for (std::wstring_view key : keys) Append(combo, LangText(key));
}

// Empties the combo and fills it with the first kinds.
void FillWithKinds(CComboBox* combo, const std::array<IdKind, kIdKindCount>& kinds, int count) {
  combo->ResetContent();
  for (int i = 0; i < count; ++i) Append(combo, LangText(kinds[i].itemKey));
}

}  // namespace

CRegCert::CRegCert()
    : CEnrolmentForm(1230, ISSUE,
                     {.title = 1241,
                      .cancelButton = kCancel,
                      .rowLabels = kRowLabels,
                      .customerTypeLabel = 1025,
                      .profileLabel = 1085,
                      .provinceLabel = kProvinceLabel,
                      .personFrame = 1039,
                      .organisationFrame = 1041,
                      .contactPhoneLabel = 1094,
                      .contactEmailLabel = 1175,
                      .contactPhone = kContactPhone,
                      .contactEmail = kContactEmail}) {
  UseFocusColours({1062, 1063, 1065, 1203, 1067, 1022, 1069, 1071, 1213, kContactPhone, kContactEmail});
  OnNotify(kCustomerType, Notify::CBN_SELCHANGE, [this] { OnCbnSelchangeCustomerType(); });
  OnNotify(kPersonIdType, Notify::CBN_SELCHANGE, [this] { OnCbnSelchangePersonIdType(); });
  OnNotify(kOrgIdType, Notify::CBN_SELCHANGE, [this] { OnCbnSelchangeOrgIdType(); });
  for (int row = 0; row < kSubscriberRowCount; ++row) {
    OnNotify(kRowEdits[row], Notify::EN_CHANGE, [this, row] { MirrorRow(row); });
  }
}

bool CRegCert::OnInitDialog() {
  m_strCountry = L"VN";
  SetDlgItemLangText(1085, L"194=");
  SetDlgItemLangText(1025, L"240=");
  SetDlgItemLangText(kGenCsr, L"150=");
  SetDlgItemLangText(kCancel, L"151=");
  SetDlgItemText(1076, LangText(L"329="));
  SetDlgItemText(1078, LangText(L"195="));
  SetDlgItemText(1029, LangText(L"221="));
  SetDlgItemText(1080, LangText(L"234="));
  SetDlgItemText(1082, L"");
  SetDlgItemText(1171, L"");
  SetDlgItemLangText(1041, L"281=");
  SetDlgItemLangText(1039, L"280=");
  SetDlgItemLangText(kBackupKey, L"320=");
  InitForm(L"239=");
  return true;
}

void CRegCert::OnShowWindow(bool show) {
  if (show) {
    ShowForm(L"239=");
    FillWithKinds(GetItem<CComboBox>(kPersonIdType), kPersonIdKinds, kIdKindCount);
    FillWithKinds(GetItem<CComboBox>(kOrgIdType), kOrgIdKinds, kIdKindCount);
    FillWithKeys(GetItem<CComboBox>(kCustomerType), kCustomerTypeItemKeys);
    GetItem<CComboBox>(kPersonIdType)->SetCurSel(0);
    GetItem<CComboBox>(kOrgIdType)->SetCurSel(0);
    GetItem<CComboBox>(kCustomerType)->SetCurSel(ENTERPRISE);

    auto* province = GetItem<CComboBox>(kProvince);
    province->ResetContent();
    Append(province, LangText(L"307= "));
    for (const auto& name : m_provinces) Append(province, name);
    province->SetCurSel(0);
    OnCbnSelchangeCustomerType();

    // The organisation kind starts on its first document, its row still labelled as for none.
    SetDlgItemText(kProvinceLabel, LangText(L"235="));
    GetItem<CComboBox>(kOrgIdType)->SetCurSel(ORG_ID_MDV);
    EnableItem(kPersonIdType, false);
    EnableItem(kBackupKey, true);

    if (m_bPrepared) {
      ShowPreparedRequest();
    } else {
      for (int id : kEdits) {
        if (auto* edit = GetItem<CColorEdit>(id)) edit->SetReadOnlyColored(0);
      }
      EnableItem(kOrgIdType, true);
      CheckDlgButton(kBackupKey, BST_UNCHECKED);
    }
  }
  ShowContact();
}

bool CRegCert::PreTranslateMessage(const KeyMessage& message) {
  if (message.message == WM_CHAR && IsRefusedTypedChar(static_cast<wchar_t>(message.key))) return true;
  return CEnrolmentForm::PreTranslateMessage(message);
}

int CRegCert::CustomerTypeChosen() const {
  const auto* combo = GetItem<CComboBox>(kCustomerType);
  return combo ? combo->GetCurSel() : CB_ERR;
}

void CRegCert::OnCbnSelchangeCustomerType() {
  for (int id : kRowEdits) {
    if (auto* edit = GetItem<CColorEdit>(id)) edit->SetReadOnlyColored(0);
    ShowItem(id, true);
  }
  const int type = CustomerTypeChosen();
  if (type != PERSONAL && type != ENTERPRISE && type != STAFF) return;

  auto* person = GetItem<CComboBox>(kPersonIdType);
  auto* organisation = GetItem<CComboBox>(kOrgIdType);
  if (!m_bPrepared) {
    FillWithKinds(person, kPersonIdKinds, OfferedPersonIdKinds(type));
    person->SetCurSel(0);
  }
  if (type == ENTERPRISE) person->SetCurSel(0);
  if (type == PERSONAL) organisation->SetCurSel(0);
  EnableItem(kPersonIdType, type != ENTERPRISE);
  EnableItem(kOrgIdType, type != PERSONAL);

  const auto& rows = SubscriberRows(type);
  for (int row = 0; row < kSubscriberRowCount; ++row) {
    SetDlgItemText(kRowLabels[row],
                   Label(SubscriberRowLabel(type, row, person->GetCurSel(), organisation->GetCurSel())));
    if (rows[row] == SubjectPart::None) ShowItem(kRowEdits[row], false);
  }
  FillProfiles();
}

void CRegCert::OnCbnSelchangePersonIdType() { RelabelIdentityRows(); }

void CRegCert::OnCbnSelchangeOrgIdType() { RelabelIdentityRows(); }

void CRegCert::RelabelIdentityRows() {
  const int type = CustomerTypeChosen();
  const int person = GetItem<CComboBox>(kPersonIdType)->GetCurSel();
  const int organisation = GetItem<CComboBox>(kOrgIdType)->GetCurSel();
  const auto& rows = SubscriberRows(type);
  for (int row = 0; row < kSubscriberRowCount; ++row) {
    if (rows[row] == SubjectPart::PersonNumber || rows[row] == SubjectPart::OrgNumber) {
      SetDlgItemText(kRowLabels[row], Label(SubscriberRowLabel(type, row, person, organisation)));
    }
  }
}

void CRegCert::FillProfiles() {
  auto* profiles = GetItem<CComboBox>(kProfile);
  profiles->ResetContent();
  Append(profiles, LangText(L"306= "));
  const ws::ProfileGroup* group = m_pDefaultProfiles ? ProfileGroupOf(*m_pDefaultProfiles, CustomerTypeChosen()) : nullptr;
  for (const auto& name : ListedProfileNames(group, ListedProfiles::ForIssue)) Append(profiles, name);
  profiles->SetCurSel(0);
}

void CRegCert::ShowPreparedRequest() {
  CheckDlgButton(kBackupKey, m_bBackupKey ? BST_CHECKED : BST_UNCHECKED);
  EnableItem(kBackupKey, false);

  const SubjectReading reading = ReadServiceSubject(m_strSubjectDn, m_strCustomerType);
  m_nCustomerType = reading.customerType;
  std::copy(reading.rows.begin(), reading.rows.end(), m_strSubjectFields.begin());
  m_strSubjectFields[kSubscriberRowCount] = reading.province;
  m_strCountry = reading.country;
  if (reading.personIdType) GetItem<CComboBox>(kPersonIdType)->SetCurSel(*reading.personIdType);
  if (reading.orgIdType) GetItem<CComboBox>(kOrgIdType)->SetCurSel(*reading.orgIdType);

  GetItem<CComboBox>(kCustomerType)->SetCurSel(m_nCustomerType);
  EnableItem(kCustomerType, false);
  OnCbnSelchangeCustomerType();

  ChoosePreparedProfile();
  EnableItem(kProfile, false);

  const std::wstring& provinceName = m_strSubjectFields[kSubscriberRowCount];
  if (!provinceName.empty()) {
    auto* province = GetItem<CComboBox>(kProvince);
    province->ResetContent();
    Append(province, LangText(L"307= "));
    Append(province, provinceName);
    province->SetCurSel(1);
  }
  EnableItem(kProvince, false);

  for (int row = 0; row < kSubscriberRowCount; ++row) SetDlgItemText(kRowEdits[row], m_strSubjectFields[row]);
  for (int id : kEdits) {
    if (auto* edit = GetItem<CColorEdit>(id)) {
      edit->SetBkColor(kLockedColour);
      edit->SetReadOnlyColored(1);
    }
  }
  EnableItem(kPersonIdType, false);
  EnableItem(kOrgIdType, false);
}

void CRegCert::ChoosePreparedProfile() {
  auto* profiles = GetItem<CComboBox>(kProfile);
  if (!m_strProfileName.empty()) {
    profiles->ResetContent();
    Append(profiles, LangText(L"306= "));
    Append(profiles, m_strProfileName);
    profiles->SetCurSel(1);
    return;
  }
  if (!m_pProfilesAndCAs || !m_nProfileId) return;
  const auto match = FindListedProfile(*m_pProfilesAndCAs, m_nCustomerType, *m_nProfileId, ListedProfiles::ForIssue);
  if (!match) return;
  // The CA that lists the profile becomes the form's: its profiles are the ones offered.
  m_pDefaultProfiles = std::shared_ptr<const ws::CertificationProfiles>(
      m_pProfilesAndCAs, &m_pProfilesAndCAs->certificationProfiles[match->caIndex]);
  OnCbnSelchangeCustomerType();
  profiles->SetCurSel(static_cast<int>(match->position) + 1);
}

void CRegCert::MirrorRow(int row) {
  switch (MirrorOf(CustomerTypeChosen(), row)) {
    case MirrorTarget::OrganisationRow:
      SetDlgItemText(kRowEdits[1], GetDlgItemText(kRowEdits[row]));
      break;
    case MirrorTarget::ContractPhone:
      SetDlgItemText(kContactPhone, GetDlgItemText(kRowEdits[row]));
      break;
    case MirrorTarget::ContractEmail:
      SetDlgItemText(kContactEmail, GetDlgItemText(kRowEdits[row]));
      break;
    case MirrorTarget::None:
      break;
  }
}
