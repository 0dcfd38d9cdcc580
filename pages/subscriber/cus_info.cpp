#include "pages/subscriber/cus_info.h"

#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "pages/page_frame.h"
#include "ui/label.h"

namespace {
constexpr int kTitle = 1166;
constexpr int kContactNote = 1227;
constexpr int kPhone = 1159;
constexpr int kEmail = 1162;
constexpr int kCancel = 1172;
constexpr int kCertificate = 1103;
const pages::ReadOnlyRowIds kRows = {{1105, 1107, 1109, 1111, 1113, 1115, 1117, 1120, 1122, 1124},
                                     {1132, 1134, 1137, 1139, 1142, 1144, 1147, 1150, 1153, 1156}};
constexpr COLORREF kNoteColour = 0x95573C;
}  // namespace

CCusInfo::CCusInfo() : CPopupDialog(145) {
  OnCommand(kCancel, [this] { OnBnClickedCancel(); });
  OnNotify(kCertificate, Notify::CBN_SELCHANGE, [this] { OnCbnSelchangeCertificate(); });
  UseFocusColours({kPhone, kEmail});
  SetCancelLikeButtons({kCancel});
}

bool CCusInfo::OnInitDialog() {
  SetItemFont(kTitle, pages::PointFont(14, 700));
  pages::SetItemsFont(*this,
                      {1100, 1105, 1107, 1109, 1111, 1113, 1115, 1117, 1120, 1122, 1124,
                       1132, 1134, 1137, 1139, 1142, 1144, 1147, 1150, 1153},
                      pages::PointFont(14, 400));
  SetDlgItemText(1126, pages::RequiredLabel(L"303="));
  SetDlgItemText(1129, pages::RequiredLabel(L"304="));
  SetWindowText(LangText(L"45="));
  // No certificate is chosen yet, so the note names nobody.
  if (auto* note = GetItem<CLabel>(kContactNote)) {
    note->SetText(LangFormat(lang_format::kContactNoteOrganisation, L"")).SetFontBold(true).SetTextColor(kNoteColour);
  }
  ScaleFromTemplate();
  return true;
}

void CCusInfo::OnShowWindow(bool show) {
  if (!show) return;
  pages::ShowTitle(*this, kTitle, L"45=");
  if (auto* note = GetItem<CLabel>(kContactNote)) note->SetFontSize(10);
  m_certificates.Read(*this, kCertificate);
  OnCbnSelchangeCertificate();
}

void CCusInfo::OnCbnSelchangeCertificate() {
  if (const CertContext* certificate = m_certificates.Chosen(*this, kCertificate)) FillFormFromCertificate(*certificate);
}

void CCusInfo::FillFormFromCertificate(const CertContext& certificate) {
  const CertificateFacts facts = ReadCertificateFacts(certificate);
  m_nCustomerType = CertificateCustomerType(facts, m_certificateInfos);
  const CertificateSubscriber subscriber = ReadCertificateSubscriber(facts, m_nCustomerType);
  pages::ShowReadOnlyRows(*this, kRows, ReadOnlySubscriberRows(subscriber));
  m_strContactName = ContactName(subscriber);
}

void CCusInfo::OnBnClickedCancel() { OnCancel(); }
