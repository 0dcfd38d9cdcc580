#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "flows/certificate_form.h"
#include "platform/cert_context.h"
#include "ui/dialog.h"

// What the subscriber pages share around a token certificate: the token's certificates listed in
// the page's combo box by serial number, and the read-only pages' ten rows.
namespace pages {

// The token's certificates as a page lists them, in the token's order: a row of the combo stands for
// the certificate at its index. Rows are never found again by their text: certificates of several
// issuers may carry one serial number.
class TokenCertificateChoice {
 public:
  // Reads the token's certificates and lists their serial texts (upper case) in the combo in the token's
  // order, the first one chosen; the combo is left empty when the token holds none.
  void Read(CDialog& page, int comboId);
  // The certificate of the row chosen in the combo; null when none.
  const CertContext* Chosen(const CDialog& page, int comboId) const;
  // Chooses the certificate chosen last time: the first one whose thumbprint is the given one; else the
  // one whose serial text is the given one, when no other has it (case ignored in both); else the first.
  void Preselect(CDialog& page, int comboId, std::wstring_view thumbprint, std::wstring_view serial) const;
  bool empty() const { return m_certificates.empty(); }

 private:
  struct Listed {
    std::wstring serial;
    std::wstring thumbprint;
    CertContextPtr certificate;
  };
  // The row the last choice names, by the rules of Preselect.
  int RowChosenLastTime(std::wstring_view thumbprint, std::wstring_view serial) const;

  std::vector<Listed> m_certificates;
};

// The label and edit ids of a read-only page's ten rows, top to bottom.
struct ReadOnlyRowIds {
  std::array<int, kReadOnlyRowCount> labels;
  std::array<int, kReadOnlyRowCount> edits;
};

// Lays the rows out: labels by their keys, values written, hidden rows' edits hidden (keeping their
// text) and their labels emptied.
void ShowReadOnlyRows(CDialog& page, const ReadOnlyRowIds& ids, const std::array<ShownRow, kReadOnlyRowCount>& rows);

// The key options of a request page, both enabled: New KeyPair as asked, Backup Key as asked and shown
// only beside a new key pair.
void ShowKeyOptions(CDialog& page, int newKeyPairId, int backupKeyId, bool newKeyPair, bool backupKey);

}  // namespace pages
