#include "pages/subscriber/certificate_rows.h"

#include <algorithm>

#include "core/lang_text.h"
#include "core/text_helpers.h"
#include "platform/text_convert.h"
#include "flows/token_certificates.h"
#include "token/certificate_facts.h"
#include "ui/combo_box.h"

namespace pages {

void TokenCertificateChoice::Read(CDialog& page, int comboId) {
  m_certificates.clear();
  auto* combo = page.GetItem<CComboBox>(comboId);
  if (combo) combo->ResetContent();
  for (TokenCertificate& listed : ReadTokenCertificateList()) {
    if (!listed.certificate) continue;
    const CertificateFacts facts = ReadCertificateFacts(*listed.certificate);
    std::wstring serial = facts.SerialUpper();
    if (combo) combo->AddString(serial);
    m_certificates.push_back({std::move(serial), Utf8ToWide(facts.thumbprint), std::move(listed.certificate)});
  }
  if (combo && !m_certificates.empty()) combo->SetCurSel(0);
}

const CertContext* TokenCertificateChoice::Chosen(const CDialog& page, int comboId) const {
  const auto* combo = page.GetItem<CComboBox>(comboId);
  const int index = combo ? combo->GetCurSel() : -1;
  if (index < 0) return nullptr;
  const std::wstring serial = combo->GetLBText(index);
  const auto found = std::ranges::find(m_certificates, serial, &Listed::serial);
  return found != m_certificates.end() ? found->certificate.get() : nullptr;
}

void TokenCertificateChoice::Preselect(CDialog& page, int comboId, std::wstring_view thumbprint,
                                       std::wstring_view serial) const {
  auto* combo = page.GetItem<CComboBox>(comboId);
  if (!combo || m_certificates.empty()) return;
  const Listed* chosen = &m_certificates.front();
  for (const Listed& listed : m_certificates) {
    if (EqualsIgnoringCase(listed.thumbprint, thumbprint) || EqualsIgnoringCase(listed.serial, serial)) chosen = &listed;
  }
  for (int index = 0; index < static_cast<int>(combo->GetCount()); ++index) {
    if (combo->GetLBText(index) == chosen->serial) {
      combo->SetCurSel(index);
      return;
    }
  }
}

void ShowReadOnlyRows(CDialog& page, const ReadOnlyRowIds& ids, const std::array<ShownRow, kReadOnlyRowCount>& rows) {
  for (int row = 0; row < kReadOnlyRowCount; ++row) {
    const ShownRow& shown = rows[row];
    page.SetDlgItemText(ids.labels[row], shown.hidden() ? std::wstring() : LangText(shown.labelKey));
    if (!shown.hidden()) page.SetDlgItemText(ids.edits[row], shown.value);
    page.ShowItem(ids.edits[row], !shown.hidden());
  }
}

void ShowKeyOptions(CDialog& page, int newKeyPairId, int backupKeyId, bool newKeyPair, bool backupKey) {
  page.CheckDlgButton(newKeyPairId, newKeyPair ? BST_CHECKED : BST_UNCHECKED);
  page.ShowItem(backupKeyId, newKeyPair);
  page.CheckDlgButton(backupKeyId, backupKey ? BST_CHECKED : BST_UNCHECKED);
  page.EnableItem(newKeyPairId, true);
  page.EnableItem(backupKeyId, true);
}

}  // namespace pages
