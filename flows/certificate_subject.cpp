/*
 * Writes a certificate's subject name as the service's subject text, in a renewal style and a
 * compensation style. ServiceSubject walks the RDNs that NameRdns yields, joining RDNs with ", "
 * and the attributes of one multi-valued RDN with " + ". Keys pass through ServiceKey and values
 * through ServiceValue. The two styles differ only in value quoting and in the user identifier's
 * key.
 */
#include "flows/certificate_subject.h"

#include <string_view>

#include "core/text_helpers.h"
#include "platform/name_text.h"
#include "token/subject_dn.h"

namespace {

enum class Style { Renewal, Compensation };

std::wstring ServiceKey(const std::wstring& key, Style style) {
  if (key == L"S") return L"ST";
  if (key == L"Phone") return L"telephoneNumber";
  // Only the renewal style strips the "OID." prefix, leaving the bare dotted number; compensation
  // keeps the key as read.
  if (style == Style::Renewal && key == L"OID." + std::wstring(kUidOid)) return std::wstring(kUidOid);
  return key;
}

std::wstring ServiceValue(const std::wstring& value, Style style) {
  // Commas are escaped after quoting, so a comma inside a quoted value is escaped too.
  return EscapeDnCommas(style == Style::Renewal ? value : QuoteNameValue(value));
}

std::wstring ServiceSubject(const X509_NAME* subject, Style style) {
  std::wstring text;
  for (const NameRdn& rdn : NameRdns(subject, true)) {
    if (!text.empty()) text += L", ";
    for (std::size_t i = 0; i < rdn.size(); ++i) {
      if (i > 0) text += L" + ";
      text += ServiceKey(rdn[i].key, style) + L"=" + ServiceValue(rdn[i].value, style);
    }
  }
  return text;
}

}  // namespace

std::wstring RenewalServiceSubject(const X509_NAME* subject) { return ServiceSubject(subject, Style::Renewal); }

std::wstring CompensationServiceSubject(const X509_NAME* subject) {
  return ServiceSubject(subject, Style::Compensation);
}
