/*
 * Shared code for the enrolment forms. The control ids come in through FormControls, so one class
 * serves several templates. InitForm sets the fixed labels and fonts, and ShowSelectors fills the
 * combos. LayOutCustomerType then reshapes the rows, row labels and profile list for the chosen
 * customer type. Data prepared by the service goes into m_strField1 to m_strField9 through
 * ReadPreparedSubject, and ShowPreparedRows, ShowPreparedProfile and ShowPreparedProvince put it
 * on screen and lock it. On submit, ReadCheckedSubject checks the typed subject,
 * PreparedSubmission builds the request, and SubmissionEnded closes the dialog according to the
 * outcome.
 */
#include "pages/enrol/enrolment_form.h"

#include <algorithm>
#include <span>

#include "core/lang_text.h"
#include "core/text_helpers.h"
#include "pages/page_frame.h"
#include "pages/service_request.h"
#include "pages/subscriber_form_items.h"
#include "ui/combo_box.h"

namespace {

// The templates' combos sort what AddString adds; the forms' items keep their order, since an item's
// index is its meaning (a customer type, a kind, a profile's position, the prompt first).
void Append(CComboBox* combo, const std::wstring& text) { combo->InsertString(-1, text); }

// Clears the combo and adds the text for each key in the order given, so item i belongs to
// keys[i].
void FillWithKeys(CComboBox* combo, std::span<const std::wstring_view> keys) {
  combo->ResetContent();
  for (std::wstring_view key : keys) Append(combo, LangText(key));
}

// The combo emptied to its prompt and one item, which is chosen.
void ShowOnly(CComboBox* combo, const wchar_t* promptKey, const std::wstring& item) {
  combo->ResetContent();
  Append(combo, LangText(promptKey));
  Append(combo, item);
  // Index 1 is the item, because the prompt sits at index 0.
  combo->SetCurSel(1);
}

}  // namespace

CEnrolmentForm::CEnrolmentForm(int templateId, int requestType, const FormControls& controls)
    : CPopupDialog(templateId), m_nRequestType(requestType), m_controls(controls) {
  OnCommand(controls.cancelButton, [this] { OnBnClickedCancel(); });
  SetCancelLikeButtons({controls.cancelButton});
  // Each row edit is registered on its own.
  for (const int row : controls.rowEdits) UseFlatEdits({row});
  UseFlatEdits({controls.contactPhone, controls.contactEmail});
}

void CEnrolmentForm::OnBnClickedCancel() {
  // Closes the confirmation dialog if it is open, then cancels the form.
  pages::CancelIfOpen(m_confirmCertInfo);
  OnCancel();
}

bool CEnrolmentForm::PreTranslateMessage(const KeyMessage& message) {
  // Returning true swallows a refused character, so it never reaches the edit.
  if (pages::IsRefusedSubscriberChar(message)) return true;
  return CPopupDialog::PreTranslateMessage(message);
}

void CEnrolmentForm::InitForm(const wchar_t* captionKey) {
  // The country starts as "VN". ReadPreparedSubject replaces it with the country of a prepared
  // subject.
  m_strCountry = L"VN";
  SetWindowText(LangText(captionKey));
  SetItemFont(m_controls.title, pages::PointFont(14, 700));
  SetDlgItemLangText(m_controls.title, L"239=");
  const wxFont labelFont = pages::PointFont(14, 400, L"");
  for (int id : m_controls.rowLabels) SetItemFont(id, labelFont);
  pages::SetItemsFont(*this,
                      {m_controls.provinceLabel, m_controls.customerTypeLabel, m_controls.profileLabel,
                       m_controls.organisationFrame, m_controls.personFrame},
                      labelFont);
  SetDlgItemLangText(m_controls.customerTypeLabel, L"240=");
  // Rows 0, 1 and 3 are marked as required and rows 7 and 8 have no label. LayOutCustomerType
  // later overwrites these labels for the chosen type.
  const std::array<std::wstring, kSubscriberRowCount> labels = {
      pages::RequiredLabel(L"327="), pages::RequiredLabel(L"328="), LangText(L"329="),
      pages::RequiredLabel(L"337="), LangText(L"195="),            LangText(L"221="),
      LangText(L"234="),            L"",                           L""};
  for (int row = 0; row < kSubscriberRowCount; ++row) SetDlgItemText(m_controls.rowLabels[row], labels[row]);
  SetDlgItemText(m_controls.provinceLabel, pages::RequiredLabel(L"235="));
  SetDlgItemLangText(m_controls.organisationFrame, L"281=");
  SetDlgItemLangText(m_controls.personFrame, L"280=");
  SetDlgItemText(m_controls.contactPhoneLabel, pages::RequiredLabel(L"303="));
  SetDlgItemText(m_controls.contactEmailLabel, pages::RequiredLabel(L"304="));
  ScaleFromTemplate();
}

void CEnrolmentForm::ShowForm(const wchar_t* titleKey) {
  pages::ShowTitle(*this, m_controls.title, titleKey);
  // The previous result is cleared on each show, so a stale refusal code cannot outlive its run.
  m_nLastResponseCode = 0;
}

void CEnrolmentForm::ShowContact() {
  SetDlgItemText(m_controls.contactPhone, m_strPhoneContract);
  SetDlgItemText(m_controls.contactEmail, m_strEmailContract);
}

void CEnrolmentForm::ShowSelectors() {
  auto* person = GetItem<CComboBox>(m_controls.personIdType);
  auto* organisation = GetItem<CComboBox>(m_controls.orgIdType);
  auto* customerType = GetItem<CComboBox>(m_controls.customerType);
  // All kinds are listed at first. LayOutCustomerType can narrow the person kinds to
  // OfferedPersonIdKinds.
  pages::FillWithKinds(*person, kPersonIdKinds, kIdKindCount);
  person->SetCurSel(0);
  pages::FillWithKinds(*organisation, kOrgIdKinds, kIdKindCount);
  organisation->SetCurSel(0);
  FillWithKeys(customerType, kCustomerTypeItemKeys);
  // Items in this combo are in CustomerType order, so the enum value is the index.
  customerType->SetCurSel(ENTERPRISE);

  auto* province = GetItem<CComboBox>(m_controls.province);
  province->ResetContent();
  // The prompt takes index 0, so province item i+1 is m_provinces[i].
  Append(province, LangText(L"307= "));
  for (const auto& name : m_provinces) Append(province, name);
  province->SetCurSel(0);
  // This must come after both kind combos are filled, because the layout reads their selections to
  // build the row labels.
  OnCbnSelchangeCustomerType();

  // The province is no longer marked; the organisation starts on its first document kind while its
  // row keeps the label of none until the kind is changed.
  SetDlgItemText(m_controls.provinceLabel, LangText(L"235="));
  organisation->SetCurSel(ORG_ID_MDV);
  EnableItem(m_controls.personIdType, false);
}

int CEnrolmentForm::CustomerTypeChosen() const {
  const auto* combo = GetItem<CComboBox>(m_controls.customerType);
  // Returns CB_ERR when the combo is missing or nothing is chosen, and LayOutCustomerType stops
  // early for that value.
  return combo ? combo->GetCurSel() : CB_ERR;
}

void CEnrolmentForm::LayOutCustomerType(bool refillPersonKinds, ListedProfiles listed) {
  // Every row edit is shown first, so rows hidden by an earlier type come back before this type
  // hides its own.
  for (int id : m_controls.rowEdits) ShowItem(id, true);
  const int type = CustomerTypeChosen();
  // An unknown type leaves everything except the row visibility unchanged.
  if (type != PERSONAL && type != ENTERPRISE && type != STAFF) return;

  auto* person = GetItem<CComboBox>(m_controls.personIdType);
  auto* organisation = GetItem<CComboBox>(m_controls.orgIdType);
  if (refillPersonKinds) {
    // The person kinds are refilled with only the number this type offers, and the first one is
    // chosen.
    pages::FillWithKinds(*person, kPersonIdKinds, OfferedPersonIdKinds(type));
    person->SetCurSel(0);
  }
  // The identity that does not apply is reset to its first kind and disabled: the person kind for
  // ENTERPRISE, the organisation kind for PERSONAL.
  if (type == ENTERPRISE) person->SetCurSel(0);
  if (type == PERSONAL) organisation->SetCurSel(0);
  EnableItem(m_controls.personIdType, type != ENTERPRISE);
  EnableItem(m_controls.orgIdType, type != PERSONAL);

  const auto& rows = SubscriberRows(type);
  for (int row = 0; row < kSubscriberRowCount; ++row) {
    SetDlgItemText(m_controls.rowLabels[row],
                   pages::RowLabelText(SubscriberRowLabel(type, row, person->GetCurSel(), organisation->GetCurSel())));
    // A row with no subject part is hidden, but its label is still set.
    if (rows[row] == SubjectPart::None) ShowItem(m_controls.rowEdits[row], false);
  }

  auto* profiles = GetItem<CComboBox>(m_controls.profile);
  profiles->ResetContent();
  // Only the issue listing starts with a prompt, which shifts every profile down by one.
  // ShowPreparedProfile relies on this offset.
  if (listed == ListedProfiles::ForIssue) Append(profiles, LangText(L"306= "));
  // With no CA profiles, the combo holds only the prompt, or nothing for other listings.
  const ws::ProfileGroup* group = m_pCaProfiles ? ProfileGroupOf(*m_pCaProfiles, type) : nullptr;
  for (const auto& name : ListedProfileNames(group, listed)) Append(profiles, name);
  if (profiles->GetCount() > 0) profiles->SetCurSel(0);
}

void CEnrolmentForm::RelabelIdentityRows() {
  const int type = CustomerTypeChosen();
  // Only rows that hold a person or organisation number are relabelled. Other labels stay as they
  // are.
  const int person = GetItem<CComboBox>(m_controls.personIdType)->GetCurSel();
  const int organisation = GetItem<CComboBox>(m_controls.orgIdType)->GetCurSel();
  const auto& rows = SubscriberRows(type);
  for (int row = 0; row < kSubscriberRowCount; ++row) {
    if (rows[row] == SubjectPart::PersonNumber || rows[row] == SubjectPart::OrgNumber) {
      SetDlgItemText(m_controls.rowLabels[row], pages::RowLabelText(SubscriberRowLabel(type, row, person, organisation)));
    }
  }
}

void CEnrolmentForm::ReadPreparedSubject(EscapedCommas commas) {
  // The service's subject fills the fields and the kind selections. The customer type is then
  // fixed, and its combo is locked before the layout runs.
  const SubjectReading reading = ReadServiceSubject(m_strSubjectDn, m_strCertType, commas);
  m_nCustomerType = reading.customerType;
  const auto fields = Fields();
  for (int row = 0; row < kSubscriberRowCount; ++row) *fields[row] = reading.rows[row];
  m_strProvince = reading.province;
  m_strCountry = reading.country;
  if (reading.personIdType) GetItem<CComboBox>(m_controls.personIdType)->SetCurSel(*reading.personIdType);
  if (reading.orgIdType) GetItem<CComboBox>(m_controls.orgIdType)->SetCurSel(*reading.orgIdType);

  GetItem<CComboBox>(m_controls.customerType)->SetCurSel(m_nCustomerType);
  EnableItem(m_controls.customerType, false);
  OnCbnSelchangeCustomerType();
}

void CEnrolmentForm::ShowPreparedProfile(ListedProfiles listed) {
  auto* profiles = GetItem<CComboBox>(m_controls.profile);
  // A profile with a name is shown as the only choice. Otherwise the profile id is looked up among
  // the CAs' listings.
  if (!m_strProfileName.empty()) {
    ShowOnly(profiles, L"306= ", m_strProfileName);
  } else if (m_pProfilesAndCAs && m_nProfileId) {
    if (const auto match = FindListedProfile(*m_pProfilesAndCAs, m_nCustomerType, *m_nProfileId, listed)) {
      // The CA that lists the profile becomes the form's: its profiles are the ones shown.
      m_pCaProfiles = std::shared_ptr<const ws::CertificationProfiles>(
          m_pProfilesAndCAs, &m_pProfilesAndCAs->certificationProfiles[match->caIndex]);
      OnCbnSelchangeCustomerType();
      // For example, a match at position 2 in the issue listing selects index 3, because the
      // prompt takes index 0.
      const int prompt = listed == ListedProfiles::ForIssue ? 1 : 0;
      profiles->SetCurSel(static_cast<int>(match->position) + prompt);
    }
  }
  // The profile combo is locked in every case, even when no profile was found.
  EnableItem(m_controls.profile, false);
}

void CEnrolmentForm::ShowPreparedProvince() {
  // An empty province leaves the combo as it is, but it is still disabled.
  if (!m_strProvince.empty()) ShowOnly(GetItem<CComboBox>(m_controls.province), L"307= ", m_strProvince);
  EnableItem(m_controls.province, false);
}

void CEnrolmentForm::ShowPreparedRows() {
  const auto fields = Fields();
  for (int row = 0; row < kSubscriberRowCount; ++row) SetDlgItemText(m_controls.rowEdits[row], *fields[row]);
  EnableItem(m_controls.personIdType, false);
  EnableItem(m_controls.orgIdType, false);
}

// Maps a row index to its member: row 0 is m_strField1 and row 8 is m_strField9. The prepared
// read, the show and the submission all use this order.
std::array<std::wstring*, kSubscriberRowCount> CEnrolmentForm::Fields() {
  return {&m_strField1, &m_strField2, &m_strField3, &m_strField4, &m_strField5,
          &m_strField6, &m_strField7, &m_strField8, &m_strField9};
}

// Copies a row's text to the control that MirrorOf names for the current type. The copy into the
// organisation row happens only when the caller asks for it.
void CEnrolmentForm::MirrorRow(int row, bool intoOrganisationRow) {
  const std::wstring text = GetDlgItemText(m_controls.rowEdits[row]);
  switch (MirrorOf(CustomerTypeChosen(), row)) {
    case MirrorTarget::OrganisationRow:
      // Edit row 1 is the organisation row.
      if (intoOrganisationRow) SetDlgItemText(m_controls.rowEdits[1], text);
      break;
    case MirrorTarget::ContractPhone:
      SetDlgItemText(m_controls.contactPhone, text);
      break;
    case MirrorTarget::ContractEmail:
      SetDlgItemText(m_controls.contactEmail, text);
      break;
    case MirrorTarget::None:
      break;
  }
}

std::optional<SubjectFields> CEnrolmentForm::ReadCheckedSubject() {
  SubscriberForm form;
  form.customerType = CustomerTypeChosen();
  // The chosen type is stored even when the check below fails.
  m_nCustomerType = form.customerType;
  for (int row = 0; row < kSubscriberRowCount; ++row) form.rows[row] = GetDlgItemText(m_controls.rowEdits[row]);
  const auto* province = GetItem<CComboBox>(m_controls.province);
  const int chosen = province->GetCurSel();
  if (chosen != CB_ERR) form.province = province->GetLBText(chosen);
  form.country = m_strCountry;
  form.personIdType = GetItem<CComboBox>(m_controls.personIdType)->GetCurSel();
  form.orgIdType = GetItem<CComboBox>(m_controls.orgIdType)->GetCurSel();
  SubjectFields fields = SubjectFieldsFromForm(form);
  // Each refusal shows its own message and returns nothing. The email is checked for encodability
  // only after the other checks pass.
  switch (CheckSubjectFields(fields)) {
    case SubjectRefusal::None:
      if (!IsEncodableEmail(fields)) {
        pages::ShowPageMessage(*this, kBadEmailKey, MB_ICONERROR);
        return std::nullopt;
      }
      return fields;
    case SubjectRefusal::MissingField:
      pages::ShowPageMessage(*this, kMissingFieldKey, MB_ICONERROR);
      return std::nullopt;
    case SubjectRefusal::BadCountry:
      pages::ShowPageMessage(*this, kBadCountryKey, MB_ICONERROR);
      return std::nullopt;
  }
  // Reached only for a refusal value not handled above.
  return std::nullopt;
}

CertificateSubmission CEnrolmentForm::PreparedSubmission(const SubjectFields& fields) {
  // The phone number is stored without spaces, so later reads of the member get the cleaned number
  // too.
  m_strPhoneContract = RemoveSpaces(m_strPhoneContract);
  m_strSubjectDn = ToServiceSubject(fields);
  // The token serial is read again at submission time rather than taken from when the form was
  // shown.
  m_strTokenSerial = pages::ReadTokenSerial();
  CertificateSubmission submission;
  submission.endpoint = m_strWsUrl;
  submission.tokenSerial = m_strTokenSerial;
  submission.requestType = m_nRequestType;
  submission.requestSubject = FormatRequestSubject(fields);
  submission.serviceSubject = m_strSubjectDn;
  submission.certType = CustomerTypeToText(fields.customerType);
  submission.profileId = m_nProfileId;
  submission.requestId = m_nRequestId;
  submission.sessionId = m_strSessionId;
  submission.phoneContract = m_strPhoneContract;
  submission.emailContract = m_strEmailContract;
  return submission;
}

// The button is re-enabled for every outcome. A refusal keeps its code and closes the dialog with
// IDCANCEL, acceptance clears the code and closes it with IDOK, and any other outcome leaves the
// form open for another try.
void CEnrolmentForm::SubmissionEnded(int genCsrButton, const SubmissionResult& result) {
  EnableItem(genCsrButton, true);
  switch (result.outcome) {
    case SubmissionOutcome::Refused:
      m_nLastResponseCode = result.responseCode;
      EndDialog(IDCANCEL);
      break;
    case SubmissionOutcome::Accepted:
      m_nLastResponseCode = 0;
      EndDialog(IDOK);
      break;
    case SubmissionOutcome::Stopped:
    case SubmissionOutcome::TransportFailure:
    case SubmissionOutcome::WithoutReturn:
      break;
  }
}
