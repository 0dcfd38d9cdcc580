#include "pages/subscriber/req_change_info.h"

#include <algorithm>

#include "core/lang_text.h"
#include "pages/page_frame.h"
#include "pages/subscriber_form_items.h"
#include "ui/color_edit.h"
#include "ui/combo_box.h"

namespace {
constexpr int kTitle = 1241;
constexpr int kCancel = 2031;
constexpr int kCertificate = 2029;
constexpr int kProvince = 1089;
constexpr int kProvinceLabel = 1165;
constexpr int kPersonIdType = 1236;
constexpr int kOrgIdType = 1239;
constexpr std::array<int, kSubscriberRowCount> kRowLabels = {1128, 1192, 1149, 1141, 1036, 1131, 1146, 1136, 1155};
constexpr std::array<int, kSubscriberRowCount> kRowEdits = {1158, 1224, 1199, 1188, 1033, 1161, 1195, 1174, 1206};
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kLockedColour = 0xC8C8C8;

std::wstring Trim(const std::wstring& text) {
  constexpr const wchar_t* kWhiteSpace = L" \t\r\n";
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  return first == std::wstring::npos ? std::wstring() : text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}
}  // namespace

CReqChangeInfo::CReqChangeInfo() : CPopupDialog(2028) {
  OnCommand(kCancel, [this] { OnBnClickedCancel(); });
  OnNotify(kCertificate, Notify::CBN_SELCHANGE, [this] { OnCbnSelchangeCertificate(); });
  UseFocusColours({1158, 1224, 1199, 1188, 1033, 1161, 1195, 1174, 1206});
  SetCancelLikeButtons({kCancel});
}

bool CReqChangeInfo::OnInitDialog() {
  SetItemFont(kTitle, pages::PointFont(14, 700));
  pages::SetItemsFont(*this, {1128, 1192, 1149, 1141, 1036, 1131, 1146, 1136, 1155, 1025}, pages::PointFont(14, 400));
  SetDlgItemText(1128, pages::RequiredLabel(L"327="));
  SetDlgItemText(1192, pages::RequiredLabel(L"328="));
  SetDlgItemText(1141, pages::RequiredLabel(L"332="));
  SetWindowText(LangText(L"244="));
  if (auto* provinces = GetItem<CComboBox>(kProvince)) {
    for (const std::wstring& name : m_provinces) provinces->InsertString(-1, name);
  }
  if (auto* organisation = GetItem<CComboBox>(kOrgIdType)) pages::FillWithKinds(*organisation, kOrgIdKinds, kIdKindCount);
  ScaleFromTemplate();
  return true;
}

void CReqChangeInfo::OnShowWindow(bool show) {
  if (!show) return;
  pages::ShowTitle(*this, kTitle, L"244=");
  m_certificates.Read(*this, kCertificate);
  OnCbnSelchangeCertificate();
}

void CReqChangeInfo::OnCbnSelchangeCertificate() {
  if (const CertContext* certificate = m_certificates.Chosen(*this, kCertificate)) FillFormFromCertificate(*certificate);
}

void CReqChangeInfo::FillFormFromCertificate(const CertContext& certificate) {
  for (int row = 0; row < kSubscriberRowCount; ++row) {
    auto* edit = GetItem<CColorEdit>(kRowEdits[row]);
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
  person->SetCurSel(subscriber.person.kind);
  organisation->SetCurSel(subscriber.organisation.kind);

  const auto& parts = SubscriberRows(m_nCustomerType);
  const auto values = EditableSubscriberRows(subscriber);
  for (int row = 0; row < kSubscriberRowCount; ++row) {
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

  const std::wstring province = Trim(subscriber.subject.st);
  const auto found = std::ranges::find_if(m_provinces, [&](const std::wstring& name) { return Trim(name) == province; });
  if (found != m_provinces.end()) GetItem<CComboBox>(kProvince)->SetCurSel(static_cast<int>(found - m_provinces.begin()));
  if (m_nCustomerType == PERSONAL) SetDlgItemText(kProvinceLabel, LangText(L"235="));

  if (m_nCustomerType == ENTERPRISE) person->SetCurSel(0);
  if (m_nCustomerType == PERSONAL) organisation->SetCurSel(0);
  EnableItem(kPersonIdType, m_nCustomerType != ENTERPRISE);
  EnableItem(kOrgIdType, m_nCustomerType != PERSONAL);

  for (int row = 0; row < kSubscriberRowCount; ++row) m_loadedFields[row] = GetDlgItemText(kRowEdits[row]);
  m_nLoadedProvince = GetItem<CComboBox>(kProvince)->GetCurSel();
  m_nLoadedPersonIdType = person->GetCurSel();
  m_nLoadedOrgIdType = organisation->GetCurSel();
}

void CReqChangeInfo::OnBnClickedCancel() {
  pages::CancelIfOpen(m_confirmCertInfo);
  pages::CancelIfOpen(m_reqConfirm);
  OnCancel();
}
