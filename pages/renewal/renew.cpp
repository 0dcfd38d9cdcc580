#include "pages/renewal/renew.h"

#include <exception>

#include <openssl/x509.h>

#include "core/lang_text.h"
#include "core/log.h"
#include "flows/certificate_subject.h"
#include "flows/profile_choice.h"
#include "pages/certificate_request_run.h"
#include "pages/page_frame.h"
#include "pages/service_request.h"
#include "platform/text_convert.h"
#include "ui/combo_box.h"

namespace {
constexpr int kTitle = 1118;
constexpr int kNewKeyPair = 1186;
constexpr int kBackupKey = 1196;
constexpr int kGenCsr = 1038;
constexpr int kCancel = 1042;
constexpr int kCertificate = 1020;
constexpr int kProfile = 1007;
const pages::ReadOnlyRowIds kRows = {{1054, 1064, 1072, 1075, 1079, 1083, 1138, 1143, 1023, 1026},
                                     {1030, 1034, 1037, 1040, 1045, 1208, 1179, 1218, 1190, 1193}};
}  // namespace

Renew::Renew() : CPopupDialog(139) {
  OnCommand(kGenCsr, [this] { OnBnClickedGencsr(); });
  OnCommand(kCancel, [this] { OnBnClickedCancel(); });
  OnCommand(kNewKeyPair, [this] { OnBnClickedNewKeyPair(); });
  OnNotify(kCertificate, Notify::CBN_SELCHANGE, [this] { OnCbnSelchangeCertificate(); });
  SetCancelLikeButtons({kCancel});
  UseFlatEdits({1030, 1034, 1037, 1040, 1045, 1208, 1179, 1218, 1190, 1193});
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
  m_strTokenSerial = pages::ReadTokenSerial();
  m_certificates.Read(*this, kCertificate);
  const bool any = !m_certificates.empty();
  if (any) {
    m_certificates.Preselect(*this, kCertificate, m_strThumbprint, m_strCertSerial);
    ShowChosenCertificate();
  }
  pages::ShowKeyOptions(*this, kNewKeyPair, kBackupKey, m_bNewKeyPair, m_bBackupKey);
  EnableItem(kCertificate, any);
  EnableItem(kGenCsr, any);
}

void Renew::OnCbnSelchangeCertificate() { ShowChosenCertificate(); }

void Renew::ShowChosenCertificate() {
  const CertContext* certificate = m_certificates.Chosen(*this, kCertificate);
  if (!certificate) return;
  FillFormFromCertificate(*certificate);
  const CertificateFacts facts = ReadCertificateFacts(*certificate);
  m_strCertSerial = facts.SerialUpper();
  m_strThumbprint = Utf8ToWide(facts.thumbprint);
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
  const ws::ProfileGroup* group = m_pCaProfiles ? ProfileGroupOf(*m_pCaProfiles, m_nCustomerType) : nullptr;
  m_profiles = group ? group->profiles : std::vector<ws::CertificationProfileDetail>();
  auto* combo = GetItem<CComboBox>(kProfile);
  if (!combo) return;
  combo->ResetContent();
  // Appended, not added: the combo sorts what it adds, and an entry's position names its profile.
  combo->InsertString(-1, LangText(L"306= "));
  for (const std::wstring& name : RenewalProfileNames(m_profiles)) combo->InsertString(-1, name);
  combo->SetCurSel(0);
}

void Renew::OnBnClickedNewKeyPair() {
  const int check = IsDlgButtonChecked(kNewKeyPair);
  if (check == BST_CHECKED) ShowItem(kBackupKey, true);
  if (check == BST_UNCHECKED) ShowItem(kBackupKey, false);
}

void Renew::OnBnClickedGencsr() {
  if (IsRunGoingOn()) return;
  try {
    if (GetItem<CComboBox>(kProfile)->GetCurSel() <= 0) {
      pages::ShowPageMessage(*this, L"308=", MB_ICONERROR);
      return;
    }
    if (m_strSubjectDn.empty()) {
      pages::ShowPageMessage(*this, L"202=", MB_ICONERROR);
      return;
    }
    RequestCertificateThread();
  } catch (const std::exception& e) {
    WriteLog("The renewal request could not start: %s", e.what());
    pages::ShowPageMessage(*this, L"184=", MB_ICONERROR);
  }
}

// Everything the worker needs is taken here, on the UI thread: the request sends what the holder saw
// when pressing GenCSR.
void Renew::RequestCertificateThread() {
  m_bNewKeyPair = IsDlgButtonChecked(kNewKeyPair) == BST_CHECKED;
  m_bBackupKey = IsDlgButtonChecked(kBackupKey) == BST_CHECKED;
  m_nProfileIndex = GetItem<CComboBox>(kProfile)->GetCurSel() - 1;
  const CertContext* certificate = m_certificates.Chosen(*this, kCertificate);
  if (!certificate) return;

  CertificateRequestMembers members;
  members.type = RENEWAL;
  members.subjectDn = RenewalServiceSubject(X509_get_subject_name(certificate->x509()));
  members.certType = CustomerTypeToText(m_nCustomerType);
  members.oldSerialNumber = m_strCertSerial;
  members.thumbprint = m_strThumbprint;
  members.generateNewKeyPair = m_bNewKeyPair;
  // A key backup only of a key that the renewal makes.
  members.backupKeyEnabled = m_bNewKeyPair && m_bBackupKey;
  if (const ws::CertificationProfileDetail* profile = RenewalProfileAt(m_profiles, m_nProfileIndex)) {
    members.certificationProfileId = profile->certificationProfileId;
  }
  CertificateRequestCall call{m_strWsUrl, m_strTokenSerial, std::move(members), L"276=", L"270="};
  pages::StartCertificateRequest(
      *this, std::move(call), [](CDialog& page, bool running) { static_cast<Renew&>(page).LockWhileRequesting(running); });
}

void Renew::LockWhileRequesting(bool running) {
  for (int id : {kCertificate, kProfile, kNewKeyPair, kBackupKey, kGenCsr, kCancel}) EnableItem(id, !running);
}

void Renew::OnBnClickedCancel() {
  pages::CancelIfOpen(m_confirmCertInfo);
  pages::CancelIfOpen(m_reqConfirm);
  OnCancel();
}
