/*
 * Keeps a page's combo of token certificates tied to the certificates by row index, and lays out
 * the read-only rows and key options that the subscriber pages share. Read fills m_certificates
 * and the combo in step, so Chosen and Preselect map a row index straight back to a certificate;
 * both rely on Read having run for the same combo.
 */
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
    // An entry without a certificate is neither listed nor stored, which keeps combo rows and
    // vector indices aligned.
    if (!listed.certificate) continue;
    const CertificateFacts facts = ReadCertificateFacts(*listed.certificate);
    std::wstring serial = facts.SerialUpper();
    // Inserted at its index, not added: the combo may sort what it adds, and a row's index names its
    // certificate.
    if (combo) combo->InsertString(static_cast<int>(m_certificates.size()), serial);
    m_certificates.push_back({std::move(serial), Utf8ToWide(facts.thumbprint), std::move(listed.certificate)});
  }
  if (combo && !m_certificates.empty()) combo->SetCurSel(0);
}

const CertContext* TokenCertificateChoice::Chosen(const CDialog& page, int comboId) const {
  const auto* combo = page.GetItem<CComboBox>(comboId);
  const int index = combo ? combo->GetCurSel() : -1;
  // A missing combo, no selection (-1) or an index past the vector all give null.
  if (index < 0 || index >= static_cast<int>(m_certificates.size())) return nullptr;
  return m_certificates[index].certificate.get();
}

int TokenCertificateChoice::RowChosenLastTime(std::wstring_view thumbprint, std::wstring_view serial) const {
  const auto byThumbprint = std::ranges::find_if(
      m_certificates, [thumbprint](const Listed& listed) { return EqualsIgnoringCase(listed.thumbprint, thumbprint); });
  // An empty thumbprint never matches, even against a listed certificate whose thumbprint is
  // empty.
  if (!thumbprint.empty() && byThumbprint != m_certificates.end()) {
    return static_cast<int>(byThumbprint - m_certificates.begin());
  }
  const auto carriesSerial = [serial](const Listed& listed) { return EqualsIgnoringCase(listed.serial, serial); };
  const auto bySerial = std::ranges::find_if(m_certificates, carriesSerial);
  // The serial only counts when exactly one certificate carries it: with serials {"0A", "0B",
  // "0A"}, "0b" gives row 1 but "0a" falls back to row 0.
  const bool alone = std::ranges::count_if(m_certificates, carriesSerial) == 1;
  // An empty serial always gives row 0.
  return !serial.empty() && alone ? static_cast<int>(bySerial - m_certificates.begin()) : 0;
}

void TokenCertificateChoice::Preselect(CDialog& page, int comboId, std::wstring_view thumbprint,
                                       std::wstring_view serial) const {
  auto* combo = page.GetItem<CComboBox>(comboId);
  if (!combo || m_certificates.empty()) return;
  combo->SetCurSel(RowChosenLastTime(thumbprint, serial));
}

void ShowReadOnlyRows(CDialog& page, const ReadOnlyRowIds& ids, const std::array<ShownRow, kReadOnlyRowCount>& rows) {
  for (int row = 0; row < kReadOnlyRowCount; ++row) {
    const ShownRow& shown = rows[row];
    // A hidden row keeps its edit's old text; only its label is emptied and its edit hidden.
    page.SetDlgItemText(ids.labels[row], shown.hidden() ? std::wstring() : LangText(shown.labelKey));
    if (!shown.hidden()) page.SetDlgItemText(ids.edits[row], shown.value);
    page.ShowItem(ids.edits[row], !shown.hidden());
  }
}

void ShowKeyOptions(CDialog& page, int newKeyPairId, int backupKeyId, bool newKeyPair, bool backupKey) {
  page.CheckDlgButton(newKeyPairId, newKeyPair ? BST_CHECKED : BST_UNCHECKED);
  // The backup box's check state is set even while it is hidden.
  page.ShowItem(backupKeyId, newKeyPair);
  page.CheckDlgButton(backupKeyId, backupKey ? BST_CHECKED : BST_UNCHECKED);
  page.EnableItem(newKeyPairId, true);
  page.EnableItem(backupKeyId, true);
}

}  // namespace pages
