#include "token/subject_dn.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/log.h"
#include "core/subject_search.h"
#include "core/text_helpers.h"
#include "platform/text_convert.h"

namespace {

struct IdentityPrefix {
  std::wstring_view search;  // as it stands in the subject text
  std::wstring_view output;  // as it is written in the UID value
};

constexpr std::array<IdentityPrefix, 3> kPersonPrefixes = {{{L"CMND:", L"CMND"}, {L"HC:", L"HC"}, {L"CCCD:", L"CCCD"}}};
constexpr std::array<IdentityPrefix, 3> kOrganisationPrefixes = {{{L"MDV:", L"MDV"}, {L"MNS:", L"MNS"}, {L"QĐ:", L"QĐ"}}};
constexpr std::wstring_view kCorporationPrefix = L"Corporation:";

struct Identity {
  std::wstring prefix;
  std::wstring number;
};

// The first prefix found wins; its number runs to the next comma, blanks removed.
template <std::size_t N>
Identity FindIdentity(std::wstring_view text, const std::array<IdentityPrefix, N>& prefixes) {
  for (const auto& prefix : prefixes) {
    if (const auto number = FindPrefixedNumber(text, prefix.search)) return {std::wstring(prefix.output), RemoveSpaces(*number)};
  }
  return {};
}

std::wstring Quoted(std::wstring_view key, std::wstring_view value) {
  return std::wstring(key) + L"=\"" + DoubleQuoteChars(value) + L"\"";
}

std::wstring UidItem(std::wstring_view prefix, std::wstring_view number) {
  return Quoted(kUidOid, std::wstring(prefix) + L":" + std::wstring(number));
}

bool IsCountryCode(const std::wstring& c) {
  return c.size() == 2 && std::all_of(c.begin(), c.end(), [](wchar_t ch) {
           return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z');
         });
}

}  // namespace

std::wstring DoubleQuoteChars(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    out += c;
    if (c == L'"') out += c;
  }
  return out;
}

std::wstring StripEnclosingQuotes(std::wstring_view text) {
  if (text.size() >= 2 && text.front() == L'"' && text.find(L'"', 1) == text.size() - 1) {
    return std::wstring(text.substr(1, text.size() - 2));
  }
  return std::wstring(text);
}

std::wstring BuildSubjectDn(std::wstring_view subjectText) {
  const std::wstring text = UnescapeDnCommas(subjectText);

  const Identity person = FindIdentity(text, kPersonPrefixes);
  const Identity organisation = FindIdentity(text, kOrganisationPrefixes);
  const std::wstring corporation = FindAttributeValue(text, kCorporationPrefix);

  const std::wstring cn = FindAttributeValue(text, L"CN=");
  const std::wstring o = FindAttributeValue(text, L"O=");
  const std::wstring ou = FindAttributeValue(text, L"OU=");
  const std::wstring e = FindAttributeValue(text, L"E=");
  const std::wstring l = FindAttributeValue(text, L"L=");
  const std::wstring st = FindAttributeValue(text, L"ST=");
  const std::wstring t = FindTitleValue(text);
  const std::wstring c = FindAttributeValue(text, L"C=");
  const std::wstring phone = RemoveSpaces(FindAttributeValue(text, L"telephoneNumber="));

  // C is written bare, so anything but a country code could add name parts of its own.
  if (!IsCountryCode(c)) {
    WriteLog("Invalid country in subject: %s", WideToUtf8(c).c_str());
    return {};
  }

  const bool hasPerson = !person.prefix.empty();
  const bool hasOrganisation = !organisation.prefix.empty();
  const int shape = !hasPerson ? 2 : (hasOrganisation ? 3 : 1);

  std::vector<std::wstring> items{Quoted(L"CN", cn)};
  if (shape == 2) {
    items.push_back(UidItem(organisation.prefix, organisation.number));
  } else {
    items.push_back(UidItem(person.prefix, person.number));
  }
  if (shape != 1) {
    items.push_back(Quoted(L"O", o));
    if (!ou.empty()) items.push_back(Quoted(L"OU", ou));
    if (!corporation.empty()) items.push_back(UidItem(L"Corporation", corporation));
  }
  if (shape == 3) {
    items.push_back(UidItem(organisation.prefix, organisation.number));
    if (!t.empty()) items.push_back(Quoted(L"T", t));
  }
  if (!phone.empty()) items.push_back(Quoted(L"Phone", phone));
  if (!e.empty()) items.push_back(Quoted(L"E", e));
  if (!l.empty()) items.push_back(Quoted(L"L", l));
  items.push_back(Quoted(L"ST", st));
  items.push_back(L"C=" + c);

  std::wstring dn;
  for (const auto& item : items) dn += (dn.empty() ? L"" : L", ") + item;
  return dn;
}
