#include "pages/subscriber/certificate_rows.h"

#include <algorithm>

#include "core/lang_text.h"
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
    std::wstring serial = ReadCertificateFacts(*listed.certificate).SerialUpper();
    if (combo) combo->AddString(serial);
    m_certificates.push_back({std::move(serial), std::move(listed.certificate)});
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

void ShowReadOnlyRows(CDialog& page, const ReadOnlyRowIds& ids, const std::array<ShownRow, kReadOnlyRowCount>& rows) {
  for (int row = 0; row < kReadOnlyRowCount; ++row) {
    const ShownRow& shown = rows[row];
    page.SetDlgItemText(ids.labels[row], shown.hidden() ? std::wstring() : LangText(shown.labelKey));
    if (!shown.hidden()) page.SetDlgItemText(ids.edits[row], shown.value);
    page.ShowItem(ids.edits[row], !shown.hidden());
  }
}

}  // namespace pages
