/*
 * Converts between OpenSSL X509_NAME structures and the platform's text form of X.500 names.
 * Reading goes through NameRdns, which groups encoded entries into RDNs and maps each OID to a key
 * from kKeyNames, then NameToText, which joins them and quotes values with QuoteNameValue. Writing
 * goes through ParseItems, which splits the text into items and resolves keys with OidForKey, then
 * TextToName, which regroups the items into RDNs, picks each value's ASN.1 string type and appends
 * the entries to a new name. Both directions share the key tables, so a key from kKeyNames reads
 * back as the same OID.
 */
#include "platform/name_text.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <openssl/objects.h>

#include "platform/last_error.h"
#include "platform/text_convert.h"

namespace {

// Pairs a text key with its dotted OID; lookups scan the tables in order, so the first match wins.
struct KeyName {
  std::wstring_view key;
  const char* oid;
};

// The platform's key names, in the form it writes them.
constexpr std::array<KeyName, 18> kKeyNames = {{
    {L"CN", "2.5.4.3"},       {L"L", "2.5.4.7"},
    {L"O", "2.5.4.10"},       {L"OU", "2.5.4.11"},
    {L"E", "1.2.840.113549.1.9.1"}, {L"C", "2.5.4.6"},
    {L"S", "2.5.4.8"},        {L"STREET", "2.5.4.9"},
    {L"T", "2.5.4.12"},       {L"G", "2.5.4.42"},
    {L"I", "2.5.4.43"},       {L"SN", "2.5.4.4"},
    {L"DC", "0.9.2342.19200300.100.1.25"}, {L"SERIALNUMBER", "2.5.4.5"},
    {L"Phone", "2.5.4.20"},   {L"PostalCode", "2.5.4.17"},
    {L"Description", "2.5.4.13"}, {L"POBox", "2.5.4.18"},
}};

// Further names the parser accepts.
constexpr std::array<KeyName, 3> kKeyAliases = {{
    {L"ST", "2.5.4.8"}, {L"Email", "1.2.840.113549.1.9.1"}, {L"Title", "2.5.4.12"},
}};

// Any of these in a value makes QuoteNameValue quote it; ",", ";" and "+" would otherwise end a
// bare value in ParseItems.
constexpr std::wstring_view kSpecialCharacters = L",+=\"\n<>#;";

// Asks for the numeric form only (no_name = 1); an error, or a result that fills the 128-byte
// buffer, gives an empty string.
std::string DottedOid(const ASN1_OBJECT* object) {
  char buffer[128];
  const int length = OBJ_obj2txt(buffer, sizeof buffer, object, 1);
  return length > 0 && length < static_cast<int>(sizeof buffer) ? std::string(buffer) : std::string();
}

// An OID missing from kKeyNames becomes "OID." plus its dotted form, so "1.2.3" gives "OID.1.2.3";
// aliases are never produced here.
std::wstring KeyForOid(const std::string& oid) {
  for (const auto& k : kKeyNames) {
    if (oid == k.oid) return std::wstring(k.key);
  }
  return L"OID." + Utf8ToWide(oid);
}

// ASN1_STRING_to_UTF8 converts whatever string type the entry holds into a buffer it allocates,
// which is freed after widening; a failed conversion yields an empty value.
std::wstring EntryValue(const X509_NAME_ENTRY* entry) {
  unsigned char* utf8 = nullptr;
  const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
  if (length < 0) return {};
  std::wstring value = Utf8ToWide(std::string_view(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(length)));
  OPENSSL_free(utf8);
  return value;
}

// std::ranges::equal also requires equal lengths; characters compare through towupper, so "cn"
// equals "CN".
bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) {
  return std::ranges::equal(a, b, [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
}

// Two or more arcs of digits joined by single dots.
bool IsDottedOid(std::string_view text) {
  int arcs = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = std::min(text.find('.', start), text.size());
    const std::string_view arc = text.substr(start, dot - start);
    if (arc.empty() || arc.find_first_not_of("0123456789") != std::string_view::npos) return false;
    ++arcs;
    if (dot == text.size()) return arcs >= 2;
    start = dot + 1;
  }
}

// Keys match case-insensitively, kKeyNames before kKeyAliases, so "st" and "S" give the same OID.
// Any other key must be a dotted OID, optionally after "OID." in any case; that prefix is stripped
// only when something follows it.
std::optional<std::string> OidForKey(std::wstring_view key) {
  for (std::span<const KeyName> table : {std::span<const KeyName>(kKeyNames), std::span<const KeyName>(kKeyAliases)}) {
    for (const auto& k : table) {
      if (EqualsIgnoringCase(key, k.key)) return k.oid;
    }
  }
  if (key.size() > 4 && EqualsIgnoringCase(key.substr(0, 4), L"OID.")) key.remove_prefix(4);
  const std::string dotted = WideToUtf8(key);
  return IsDottedOid(dotted) ? std::optional(dotted) : std::nullopt;
}

// The character set of an ASN.1 PrintableString; an empty value passes too.
bool IsPrintableString(const std::wstring& value) {
  return std::all_of(value.begin(), value.end(), [](wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           std::wstring_view(L" '()+,-./:=?").find(c) != std::wstring_view::npos;
  });
}

struct ParsedItem {
  std::string oid;
  std::wstring value;
  bool startsRdn;  // false when joined to the previous item by "+"
};

std::wstring_view TrimBlanks(std::wstring_view s) {
  while (!s.empty() && std::iswspace(s.front())) s.remove_prefix(1);
  while (!s.empty() && std::iswspace(s.back())) s.remove_suffix(1);
  return s;
}

// Returns nothing at the first unreadable item. For example CN=a + O="x""y", C=US gives CN a
// (starting an RDN), O x"y (joined by "+") and C US (starting one).
std::optional<std::vector<ParsedItem>> ParseItems(std::wstring_view text) {
  std::vector<ParsedItem> items;
  std::size_t pos = 0;
  bool startsRdn = true;
  while (pos < text.size()) {
    // The key runs to the first "=", so a key can never hold one, while a bare value may.
    const std::size_t eq = text.find(L'=', pos);
    if (eq == std::wstring_view::npos) return std::nullopt;
    const auto oid = OidForKey(TrimBlanks(text.substr(pos, eq - pos)));
    if (!oid) return std::nullopt;

    pos = eq + 1;
    while (pos < text.size() && std::iswspace(text[pos])) ++pos;
    std::wstring value;
    if (pos < text.size() && text[pos] == L'"') {
      // Inside quotes every character is literal, separators included; a doubled quote stands for
      // one.
      for (++pos;; ++pos) {
        if (pos >= text.size()) return std::nullopt;  // no closing quote
        if (text[pos] == L'"') {
          if (pos + 1 < text.size() && text[pos + 1] == L'"') {
            value += L'"';
            ++pos;
            continue;
          }
          ++pos;
          break;
        }
        value += text[pos];
      }
      while (pos < text.size() && std::iswspace(text[pos])) ++pos;
      // After the closing quote only blanks may come before the next separator, so "a"b is
      // refused.
      if (pos < text.size() && std::wstring_view(L",;+").find(text[pos]) == std::wstring_view::npos) {
        return std::nullopt;
      }
    } else {
      // A bare value ends at the next separator and loses its surrounding blanks, which is why
      // QuoteNameValue quotes values that begin or end with white space.
      const std::size_t end = std::min(text.find_first_of(L",;+", pos), text.size());
      value = TrimBlanks(text.substr(pos, end - pos));
      pos = end;
    }
    items.push_back({*oid, std::move(value), startsRdn});
    // Whether the separator just passed was "+", which ties the next item to this RDN; a trailing
    // separator simply ends the loop.
    startsRdn = pos >= text.size() || text[pos] != L'+';
    if (pos < text.size()) ++pos;
  }
  return items;
}

}  // namespace

// Entries sharing an X509_NAME_ENTRY_set index form one RDN, and a change of index starts the
// next. A null name gives none. Reversing reorders whole RDNs, never the attributes inside one.
std::vector<NameRdn> NameRdns(const X509_NAME* name, bool reverse) {
  const int count = name ? X509_NAME_entry_count(name) : 0;
  std::vector<NameRdn> rdns;
  int currentSet = -1;
  for (int i = 0; i < count; ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    NameAttribute attribute{KeyForOid(DottedOid(X509_NAME_ENTRY_get_object(entry))), EntryValue(entry)};
    if (X509_NAME_ENTRY_set(entry) != currentSet || rdns.empty()) {
      rdns.emplace_back();
      currentSet = X509_NAME_ENTRY_set(entry);
    }
    rdns.back().push_back(std::move(attribute));
  }
  if (reverse) std::reverse(rdns.begin(), rdns.end());
  return rdns;
}

// For example a"b, becomes "a""b," and an empty value becomes "", while ab stays as it is.
std::wstring QuoteNameValue(std::wstring_view value) {
  // White space at either end would be trimmed by the parser.
  const bool needsQuotes = value.empty() || std::iswspace(value.front()) || std::iswspace(value.back()) ||
                           value.find_first_of(kSpecialCharacters) != std::wstring_view::npos;
  if (!needsQuotes) return std::wstring(value);
  std::wstring quoted = L"\"";
  for (wchar_t c : value) {
    quoted += c;
    if (c == L'"') quoted += c;
  }
  return quoted + L"\"";
}

std::wstring NameToText(const X509_NAME* name, bool reverse) {
  std::wstring text;
  for (const NameRdn& rdn : NameRdns(name, reverse)) {
    if (!text.empty()) text += L", ";
    for (std::size_t i = 0; i < rdn.size(); ++i) {
      if (i > 0) text += L" + ";
      text += rdn[i].key + L"=" + QuoteNameValue(rdn[i].value);
    }
  }
  return text;
}

ossl::X509NamePtr TextToName(std::wstring_view text, bool reverse) {
  auto items = ParseItems(TrimBlanks(text));
  // Empty or blank-only text is refused like unreadable text.
  if (!items || items->empty()) {
    SetLastError(kCryptErrInvalidX500String);
    return nullptr;
  }

  // Gather RDNs (runs joined by "+"), then add them in the chosen order.
  std::vector<std::vector<ParsedItem>> rdns;
  for (auto& item : *items) {
    // The first item always opens an RDN; later ones open one unless "+" came before them.
    if (item.startsRdn || rdns.empty()) rdns.emplace_back();
    rdns.back().push_back(std::move(item));
  }
  if (reverse) std::reverse(rdns.begin(), rdns.end());

  ossl::X509NamePtr name(X509_NAME_new());
  for (const auto& rdn : rdns) {
    for (std::size_t i = 0; i < rdn.size(); ++i) {
      const auto& item = rdn[i];
      const std::string utf8 = WideToUtf8(item.value);
      // An empty result from a non-empty value marks a failed conversion.
      if (utf8.empty() && !item.value.empty()) {  // a character that has no UTF-8 form
        SetLastError(kCryptErrInvalidX500String);
        return nullptr;
      }
      // The value's string type is set here and its bytes taken as they are, whatever its length:
      // the authority decides which names it accepts.
      const bool ia5 = item.oid == "1.2.840.113549.1.9.1" || item.oid == "0.9.2342.19200300.100.1.25";
      int type = V_ASN1_UTF8STRING;
      if (ia5) {
        if (!IsIa5Text(item.value)) {
          SetLastError(kCryptErrInvalidX500String);
          return nullptr;
        }
        type = V_ASN1_IA5STRING;
      } else if (IsPrintableString(item.value)) {
        type = V_ASN1_PRINTABLESTRING;
      }
      // no_name = 1 makes OBJ_txt2obj accept only the dotted form, which every parsed item holds.
      const std::unique_ptr<ASN1_OBJECT, ossl::Deleter<ASN1_OBJECT_free>> object(OBJ_txt2obj(item.oid.c_str(), 1));
      // Appends at the end (loc -1); set 0 opens a new RDN for an RDN's first value, and -1 adds
      // each later value to the RDN just opened.
      const bool added = object && X509_NAME_add_entry_by_OBJ(name.get(), object.get(), type,
                                                              reinterpret_cast<const unsigned char*>(utf8.data()),
                                                              static_cast<int>(utf8.size()), -1, i == 0 ? 0 : -1) == 1;
      if (!added) {
        SetLastError(kCryptErrInvalidX500String);
        return nullptr;
      }
    }
  }
  return name;
}

bool IsIa5Text(std::wstring_view value) {
  return std::all_of(value.begin(), value.end(), [](wchar_t c) { return c < 0x80; });
}
