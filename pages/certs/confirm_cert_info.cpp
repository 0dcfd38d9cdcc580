/*
 * Fills the issued-certificate check dialog. When the dialog starts, it decodes m_strCertificate,
 * reads the certificate's facts and lists them as label and value rows, in an order set by the
 * customer type. Each time the dialog is shown, it sets the fonts and the statement that matches
 * the request type. The holder must tick that statement before OK is enabled. The certificate text
 * is decoded again when the view button opens it, so both steps depend on the members the host
 * sets before the run.
 */
#include "pages/certs/confirm_cert_info.h"

#include <wx/listctrl.h>

#include <utility>
#include <vector>

#include "core/lang_text.h"
#include "pages/page_frame.h"
#include "token/cert_text.h"
#include "token/certificate_facts.h"
#include "ui/certificate_viewer.h"

namespace {
constexpr int kTitle = 2141;
constexpr int kFacts = 2142;
constexpr int kConfirmCheck = 2143;
constexpr int kViewCertificate = 2144;
constexpr int kLabelColumnWidth = 260;
constexpr int kValueColumnWidth = 350;

// The statement the holder ticks: a new certificate's, or, when the language has one, the other
// requests' own.
std::wstring ConfirmationStatement(int requestType) {
  // Requests other than issue and reissue use the "816=" text when the language has one. Every
  // other case falls back to "802=", so a REISSUE request goes straight to "802=".
  if (requestType != ISSUE && requestType != REISSUE) {
    std::wstring statement = LangText(L"816=");
    if (!statement.empty()) return statement;
  }
  return LangText(L"802=");
}

using FactRow = std::pair<const wchar_t*, std::wstring>;  // label key, value

// The rows of the list in the order the customer type shows them.
std::vector<FactRow> FactRows(const CertificateFacts& facts, CustomerType customerType) {
  const CertSubjectFields& subject = facts.subject;
  // The person and organisation numbers depend on the customer type, and each row's label key
  // comes from the kind of its number.
  const IdentityNumber person = facts.PersonFor(customerType);
  const IdentityNumber organisation = facts.OrganisationFor(customerType);
  const FactRow personRow{PersonIdLabelKey(person.kind), person.value};
  const FactRow organisationRow{OrgIdLabelKey(organisation.kind), organisation.value};
  // PERSONAL gives 9 rows and no organisation rows, and STAFF gives 13 rows with both identities.
  // ENTERPRISE, like any value not handled here, falls through to the 11-row list, which starts
  // with the organisation and uses "327=" rather than "326=" for the common name.
  switch (customerType) {
    case PERSONAL:
      return {{L"326=", subject.cn},         personRow,
              {L"195=", subject.e},          {L"221=", subject.telephoneNumber},
              {L"247=", facts.validFrom},    {L"248=", facts.validTo},
              {L"234=", subject.l},          {L"235=", subject.st},
              {L"192=", facts.serial}};
    case STAFF:
      return {{L"326=", subject.cn},      personRow,          {L"195=", subject.e},
              {L"221=", subject.telephoneNumber},             {L"247=", facts.validFrom},
              {L"248=", facts.validTo},   {L"246=", subject.t}, {L"328=", subject.o},
              {L"329=", subject.ou},      organisationRow,    {L"234=", subject.l},
              {L"235=", subject.st},      {L"192=", facts.serial}};
    case ENTERPRISE:
      // The break sends ENTERPRISE to the shared return after the switch, which also serves
      // unlisted values.
      break;
  }
  return {{L"327=", subject.cn},       {L"328=", subject.o},
          {L"329=", subject.ou},       organisationRow,
          {L"195=", subject.e},        {L"221=", subject.telephoneNumber},
          {L"247=", facts.validFrom},  {L"248=", facts.validTo},
          {L"234=", subject.l},        {L"235=", subject.st},
          {L"192=", facts.serial}};
}
}  // namespace

CConfirmCertInfo::CConfirmCertInfo() : CPopupDialog(2140) {
  OnCommand(kConfirmCheck, [this] { OnBnClickedConfirmCheck(); });
  OnCommand(kViewCertificate, [this] { OnBnClickedViewCert(); });
  SetCancelLikeButtons({IDCANCEL});
}

bool CConfirmCertInfo::OnInitDialog() {
  // OK stays disabled until OnBnClickedConfirmCheck finds the statement ticked.
  EnableItem(IDOK, false);
  pages::SetUpFactList(*this, kFacts, kLabelColumnWidth, kValueColumnWidth);
  SetWindowText(LangText(L"800="));
  const CustomerType customerType = CustomerTypeFromText(m_strCustomerType);
  // A text that is no certificate leaves the list empty; the decoder has logged why.
  if (const CertContextPtr certificate = CreateCertContextFromText(m_strCertificate)) {
    // Any rows left from an earlier fill are removed, so the list holds only this certificate's
    // facts.
    if (auto* list = GetItem<wxListCtrl>(kFacts)) list->DeleteAllItems();
    // AddInfoRow skips empty values, so the list can hold fewer rows than FactRows returns.
    for (const auto& [labelKey, value] : FactRows(ReadCertificateFacts(*certificate), customerType)) {
      AddInfoRow(LangText(labelKey), value);
    }
  }
  ScaleFromTemplate();
  return true;
}

void CConfirmCertInfo::OnShowWindow(bool show) {
  if (!show) return;
  const wxFont body = pages::PixelFont(16, 400);
  pages::SetItemsFont(*this, {kConfirmCheck, IDCANCEL, IDOK, kViewCertificate, kFacts}, body);
  SetFont(body);
  SetItemFont(kTitle, pages::PixelFont(16, 700));
  // The statement is chosen again on every show from m_nRequestType.
  SetDlgItemText(kConfirmCheck, ConfirmationStatement(m_nRequestType));
}

void CConfirmCertInfo::OnBnClickedConfirmCheck() {
  EnableItem(IDOK, IsDlgButtonChecked(kConfirmCheck) == BST_CHECKED);
}

void CConfirmCertInfo::OnBnClickedViewCert() {
  // If the text cannot be decoded, the button does nothing.
  if (const CertContextPtr certificate = CreateCertContextFromText(m_strCertificate)) {
    ui::CryptUIDlgViewContext(*certificate, GetWindow(), LangText(L"841="));
  }
}

void CConfirmCertInfo::AddInfoRow(const std::wstring& label, const std::wstring& value) {
  auto* list = GetItem<wxListCtrl>(kFacts);
  if (value.empty() || !list) return;
  // Each row is appended at the end, with the label in column 0 and the value in column 1.
  const long row = list->InsertItem(list->GetItemCount(), label);
  list->SetItem(row, 1, value);
}
