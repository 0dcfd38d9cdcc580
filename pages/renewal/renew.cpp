#include "pages/renewal/renew.h"

#include "core/lang_text.h"
#include "flows/profile_choice.h"
#include "pages/page_frame.h"
#include "ui/combo_box.h"

namespace {
constexpr int kTitle = 1118;
constexpr int kNewKeyPair = 1186;
constexpr int kBackupKey = 1196;
constexpr int kCancel = 1042;
constexpr int kCertificate = 1020;
constexpr int kProfile = 1007;
const pages::ReadOnlyRowIds kRows = {{1054, 1064, 1072, 1075, 1079, 1083, 1138, 1143, 1023, 1026},
                                     {1030, 1034, 1037, 1040, 1045, 1208, 1179, 1218, 1190, 1193}};
}  // namespace

Renew::Renew() : CPopupDialog(139) {
  OnCommand(kCancel, [this] { OnBnClickedCancel(); });
  OnNotify(kCertificate, Notify::CBN_SELCHANGE, [this] { OnCbnSelchangeCertificate(); });
  SetCancelLikeButtons({kCancel});
}

bool Renew::OnInitDialog() {
  SetItemFont(kTitle, pages::PointFont(14, 700));
  pages::SetItemsFont(*this,
                      {1049, 1024, 1054, 1064, 1072, 1075, 1079, 1083, 1138, 1143, 1023, 1026,
                       1030, 1034, 1037, 1040, 1045, 1208, 1179, 1218, 1190},
                      pages::PointFont(14, 400));
  SetWindowText(LangText(L"190="));
  ScaleFromTemplate();
  return true;
}

void Renew::OnShowWindow(bool show) {
  if (!show) return;
  pages::ShowTitle(*this, kTitle, L"190=");
  CheckDlgButton(kNewKeyPair, m_bNewKeyPair ? BST_CHECKED : BST_UNCHECKED);
  ShowItem(kBackupKey, m_bNewKeyPair);
  CheckDlgButton(kBackupKey, m_bBackupKey ? BST_CHECKED : BST_UNCHECKED);
  m_certificates.Read(*this, kCertificate);
  OnCbnSelchangeCertificate();
}

void Renew::OnCbnSelchangeCertificate() {
  if (const CertContext* certificate = m_certificates.Chosen(*this, kCertificate)) FillFormFromCertificate(*certificate);
}

void Renew::FillFormFromCertificate(const CertContext& certificate) {
  const CertificateFacts facts = ReadCertificateFacts(certificate);
  m_nCustomerType = CertificateCustomerType(facts, m_certificateInfos);
  pages::ShowReadOnlyRows(*this, kRows, ReadOnlySubscriberRows(ReadCertificateSubscriber(facts, m_nCustomerType)));
  m_strSubjectDn = facts.subjectText;
  m_requestInfo = RequestInfoFromCertificate(facts, m_nCustomerType);
  ListProfiles();
}

void Renew::ListProfiles() {
  const ws::ProfileGroup* group = m_pDefaultProfiles ? ProfileGroupOf(*m_pDefaultProfiles, m_nCustomerType) : nullptr;
  m_profiles = group ? group->profiles : std::vector<ws::CertificationProfileDetail>();
  auto* combo = GetItem<CComboBox>(kProfile);
  if (!combo) return;
  combo->ResetContent();
  // Appended, not added: the combo sorts what it adds, and an entry's position names its profile.
  combo->InsertString(-1, LangText(L"306= "));
  for (const std::wstring& name : RenewalProfileNames(m_profiles)) combo->InsertString(-1, name);
  combo->SetCurSel(0);
}

void Renew::OnBnClickedCancel() {
  pages::CancelIfOpen(m_confirmCertInfo);
  pages::CancelIfOpen(m_reqConfirm);
  OnCancel();
}
