/*
 * Converts a subscriber's subject between the service's subject text, the nine-row subscriber form
 * with province and country, and the subject strings a request carries. Reading searches the text
 * for identity prefixes and attribute names, then puts each value into the row that SubscriberRows
 * gives it for the customer type. Building maps form rows to SubjectFields through the same row
 * table and lets CheckSubjectFields vet them. It then renders one ordered attribute list, from
 * SubjectAttributes, in three ways. FieldOf links a SubjectPart to its SubjectFields member in
 * both directions.
 */
#include "flows/subject_text.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/subject_search.h"
#include "core/text_helpers.h"
#include "platform/name_text.h"
#include "token/subject_dn.h"

namespace {

// --- Reading -------------------------------------------------------------------------------------

struct FoundNumber {
  // Index into the kind table that was searched.
  int kind = 0;
  std::wstring number;  // blanks removed
};

// The first of the kinds first..last (in this order, not in the order of the text) whose prefix and
// ":" occur in the text.
std::optional<FoundNumber> FindIdNumber(std::wstring_view text, const std::array<IdKind, kIdKindCount>& kinds,
                                        int first, int last) {
  // Kinds are tried in index order, so a lower kind wins even when a higher kind appears earlier
  // in the text.
  for (int kind = first; kind <= last; ++kind) {
    // The prefix is searched with ":" appended, so "MST:" matches but a bare "MST" does not.
    if (const auto number = FindPrefixedNumber(text, std::wstring(kinds[kind].prefix) + L":")) {
      return FoundNumber{kind, RemoveSpaces(*number)};
    }
  }
  return std::nullopt;
}

// The field of the values that holds the part; null for None.
template <typename Fields>
auto FieldOf(SubjectPart part, Fields& fields) -> decltype(&fields.cn) {
  // Templated so that the same switch serves both the const fields used when reading and the
  // mutable fields used when writing. The pointer's constness follows the argument.
  switch (part) {
    case SubjectPart::CN:
      return &fields.cn;
    case SubjectPart::PersonNumber:
      return &fields.personNumber;
    case SubjectPart::OrgNumber:
      return &fields.orgNumber;
    case SubjectPart::O:
      return &fields.o;
    case SubjectPart::OU:
      return &fields.ou;
    case SubjectPart::T:
      return &fields.t;
    case SubjectPart::Phone:
      return &fields.phone;
    case SubjectPart::E:
      return &fields.e;
    case SubjectPart::L:
      return &fields.l;
    case SubjectPart::None:
      break;
  }
  // None gives null, and callers treat that as a row without a field.
  return nullptr;
}

// DN comma escapes are undone first, and the enclosing quotes are stripped afterwards.
std::wstring FormValue(std::wstring_view value) { return StripEnclosingQuotes(UnescapeDnCommas(value)); }

// --- Building ------------------------------------------------------------------------------------

enum class Key { CN, Uid, O, OU, T, Phone, E, L, ST, C };

struct Attribute {
  Key key;
  std::wstring value;
};

std::wstring_view RequestName(Key key) {
  switch (key) {
    case Key::CN:
      return L"CN";
    case Key::Uid:
      // UID is written under kUidOid rather than a short attribute name.
      return kUidOid;
    case Key::O:
      return L"O";
    case Key::OU:
      return L"OU";
    case Key::T:
      return L"T";
    case Key::Phone:
      return L"Phone";
    case Key::E:
      return L"E";
    case Key::L:
      return L"L";
    case Key::ST:
      return L"ST";
    case Key::C:
      return L"C";
  }
  return {};
}

// Only Phone has a different name in the service subject. Every other key uses its request name.
std::wstring_view ServiceName(Key key) { return key == Key::Phone ? L"telephoneNumber" : RequestName(key); }

// The attributes in the order the customer type writes them; optional ones only when not empty.
std::vector<Attribute> SubjectAttributes(const SubjectFields& f) {
  // always keeps even an empty value, while ifSet drops empty ones. So CN, every UID and ST are
  // written even when blank.
  std::vector<Attribute> items;
  auto always = [&](Key key, std::wstring value) { items.push_back({key, std::move(value)}); };
  auto ifSet = [&](Key key, const std::wstring& value) {
    if (!value.empty()) items.push_back({key, value});
  };
  // Both UID texts are built for every type, but each type adds only the ones its case names. For
  // example, a STAFF person number 123 with kind CMND gives "CMND:123".
  const std::wstring personUid = std::wstring(PersonUidPrefix(f.customerType, f.personIdType)) + L":" + f.personNumber;
  const std::wstring orgUid = std::wstring(OrgUidPrefix(f.orgIdType)) + L":" + f.orgNumber;

  always(Key::CN, f.cn);
  switch (f.customerType) {
    case PERSONAL:
      always(Key::Uid, personUid);
      break;
    // STAFF carries two UID attributes: the person's first, then the organisation's after O and
    // OU.
    case STAFF:
      always(Key::Uid, personUid);
      ifSet(Key::O, f.o);
      ifSet(Key::OU, f.ou);
      always(Key::Uid, orgUid);
      ifSet(Key::T, f.t);
      break;
    // ENTERPRISE has no case of its own and takes this path, as does any other type.
    default:
      always(Key::Uid, orgUid);
      ifSet(Key::O, f.o);
      ifSet(Key::OU, f.ou);
      break;
  }
  ifSet(Key::Phone, f.phone);
  ifSet(Key::E, f.e);
  ifSet(Key::L, f.l);
  // ST is written even when empty, and C only when set, so an empty C never appears in any of the
  // three renderings.
  always(Key::ST, f.st);
  ifSet(Key::C, f.c);
  return items;
}

template <typename Render>
std::wstring Join(const std::vector<Attribute>& items, Render render) {
  std::wstring text;
  for (const auto& item : items) {
    // A separator goes before every item but the first, and an empty list gives an empty text.
    if (!text.empty()) text += L", ";
    text += render(item);
  }
  return text;
}

constexpr std::wstring_view kProvinceLabelKey = L"235=";

bool IsCountryCode(std::wstring_view c) {
  // Exactly two ASCII letters, in either case.
  return c.size() == 2 && std::all_of(c.begin(), c.end(), [](wchar_t ch) {
           return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z');
         });
}

}  // namespace

SubjectReading ReadServiceSubject(std::wstring_view subject, std::wstring_view certType, EscapedCommas commas) {
  SubjectReading reading;
  reading.customerType = CustomerTypeFromText(certType);
  // With PerValue the text stays escaped, so a number search stops at "\,". FormValue unescapes
  // each value afterwards.
  const std::wstring text = commas == EscapedCommas::WholeText ? UnescapeDnCommas(subject) : std::wstring(subject);

  SubjectFields found;
  if (const auto person = FindIdNumber(text, kPersonIdKinds, PERSON_ID_CMND, PERSON_ID_CCCD)) {
    reading.personIdType = person->kind;
    found.personNumber = person->number;
  }
  if (const auto organisation = FindIdNumber(text, kOrgIdKinds, ORG_ID_MDV, ORG_ID_QD)) {
    reading.orgIdType = organisation->kind;
    found.orgNumber = organisation->number;
  }
  // MST and BHXH name a person's number for PERSONAL and the organisation's otherwise.
  if (const auto shared = FindIdNumber(text, kPersonIdKinds, PERSON_ID_MST, PERSON_ID_BHXH)) {
    // For PERSONAL, MST or BHXH goes to the person, overwriting any CMND to CCCD kind found above.
    // For other types it goes to the organisation. The number is replaced only when the shared
    // number is not empty.
    const bool person = reading.customerType == PERSONAL;
    (person ? reading.personIdType : reading.orgIdType) = shared->kind;
    if (!shared->number.empty()) (person ? found.personNumber : found.orgNumber) = shared->number;
  }

  // Each attribute is searched by its name followed by "=". C is kept outside found because no row
  // holds it.
  found.cn = FindAttributeValue(text, L"CN=");
  found.o = FindAttributeValue(text, L"O=");
  found.ou = FindAttributeValue(text, L"OU=");
  found.e = FindAttributeValue(text, L"E=");
  found.l = FindAttributeValue(text, L"L=");
  found.st = FindAttributeValue(text, L"ST=");
  found.t = FindTitleValue(text);
  found.phone = RemoveSpaces(FindAttributeValue(text, L"telephoneNumber="));
  reading.country = FindAttributeValue(text, L"C=");

  // Only rows the type shows get values. For PERSONAL, row 1 gets the person number and rows 5 to
  // 8 stay empty.
  const auto& rows = SubscriberRows(reading.customerType);
  for (int row = 0; row < kSubscriberRowCount; ++row) {
    // std::as_const makes FieldOf return a pointer to const, so reading leaves found unchanged.
    if (const std::wstring* value = FieldOf(rows[row], std::as_const(found))) reading.rows[row] = FormValue(*value);
  }
  // The province is ST, which has no row, and gets the same unquoting as the rows.
  reading.province = FormValue(found.st);
  return reading;
}

PreparedSubject ReadPreparedSubject(std::wstring_view subject, std::wstring_view certType) {
  // Reads with the default WholeText comma handling.
  const SubjectReading reading = ReadServiceSubject(subject, certType);
  PreparedSubject prepared;
  prepared.customerType = reading.customerType;
  std::copy(reading.rows.begin(), reading.rows.end(), prepared.values.begin());
  prepared.values[kSubscriberRowCount] = reading.province;
  // Only the country is trimmed in the stored values. The row values stay untrimmed here, and list
  // trims just the copy it shows.
  prepared.country = TrimWhiteSpace(reading.country);
  // When a kind was not found, CMND and MDV are used so that a label and a prefix can always be
  // formed.
  prepared.personIdType = reading.personIdType.value_or(PERSON_ID_CMND);
  prepared.orgIdType = reading.orgIdType.value_or(ORG_ID_MDV);

  auto list = [&](RowLabel label, std::wstring_view value) {
    std::wstring shown = TrimWhiteSpace(value);
    if (!shown.empty()) prepared.rows.push_back({label, std::move(shown)});
  };
  for (int row = 0; row < kSubscriberRowCount; ++row) {
    const RowLabel label = SubscriberRowLabel(prepared.customerType, row, prepared.personIdType, prepared.orgIdType);
    // A hidden row has an empty label key and is skipped. A shown row whose value trims to nothing
    // is dropped by list.
    if (!label.key.empty()) list(label, prepared.values[row]);
  }
  // The province is required only where a STAFF subscriber's page marks it.
  list({kProvinceLabelKey, prepared.customerType == STAFF}, prepared.values[kSubscriberRowCount]);
  return prepared;
}

SubscriberForm FormFromPrepared(const PreparedSubject& prepared) {
  SubscriberForm form;
  form.customerType = prepared.customerType;
  // Only the nine rows are copied, because the tenth value is the province.
  std::copy_n(prepared.values.begin(), kSubscriberRowCount, form.rows.begin());
  form.province = prepared.values[kSubscriberRowCount];
  form.country = prepared.country;
  form.personIdType = prepared.personIdType;
  form.orgIdType = prepared.orgIdType;
  return form;
}

SubjectFields SubjectFieldsFromForm(const SubscriberForm& form) {
  SubjectFields fields;
  fields.customerType = form.customerType;
  fields.personIdType = form.personIdType;
  fields.orgIdType = form.orgIdType;
  const auto& rows = SubscriberRows(form.customerType);
  for (int row = 0; row < kSubscriberRowCount; ++row) {
    // Each shown row is written into its field, and fields of hidden rows stay empty. For
    // ENTERPRISE, row 3 fills orgNumber.
    if (std::wstring* field = FieldOf(rows[row], fields)) *field = form.rows[row];
  }
  // Blanks are removed from the phone and the two numbers only, so other fields keep any
  // surrounding spaces.
  fields.phone = RemoveSpaces(fields.phone);
  fields.personNumber = RemoveSpaces(fields.personNumber);
  fields.orgNumber = RemoveSpaces(fields.orgNumber);
  fields.st = form.province;
  fields.c = form.country;
  return fields;
}

SubjectRefusal CheckSubjectFields(const SubjectFields& f) {
  std::vector<const std::wstring*> required;
  switch (f.customerType) {
    case PERSONAL:
      required = {&f.cn, &f.personNumber, &f.st};
      break;
    case ENTERPRISE:
      required = {&f.cn, &f.o, &f.orgNumber, &f.st};
      break;
    case STAFF:
      required = {&f.cn, &f.personNumber, &f.st, &f.o, &f.orgNumber};
      break;
    // An unknown customer type has no required set and is refused as MissingField.
    default:
      return SubjectRefusal::MissingField;
  }
  // Only emptiness is checked, so a value made only of spaces passes.
  if (std::any_of(required.begin(), required.end(), [](const std::wstring* value) { return value->empty(); })) {
    return SubjectRefusal::MissingField;
  }
  // C stands bare in the request subject: anything but a country code could add attributes of its own.
  if (!f.c.empty() && !IsCountryCode(f.c)) return SubjectRefusal::BadCountry;
  return SubjectRefusal::None;
}

bool IsEncodableEmail(const SubjectFields& fields) { return IsIa5Text(fields.e); }

std::wstring FormatRequestSubject(const SubjectFields& fields) {
  return Join(SubjectAttributes(fields), [](const Attribute& item) {
    // C is written bare in every rendering, which is why CheckSubjectFields accepts only two
    // letters for it.
    if (item.key == Key::C) return L"C=" + item.value;
    // Inner quotes are doubled, so the value Cty "A" becomes O="Cty ""A""".
    return std::wstring(RequestName(item.key)) + L"=\"" + DoubleQuoteChars(item.value) + L"\"";
  });
}

std::wstring ToServiceSubject(const SubjectFields& fields) {
  return Join(SubjectAttributes(fields), [](const Attribute& item) {
    if (item.key == Key::C) return L"C=" + item.value;
    // Quotes are doubled first and commas escaped afterwards, so the value A, B becomes O=A\, B.
    return std::wstring(ServiceName(item.key)) + L"=" + EscapeDnCommas(DoubleQuoteChars(item.value));
  });
}

std::wstring ToQuotedServiceSubject(const SubjectFields& fields) {
  return Join(SubjectAttributes(fields), [](const Attribute& item) {
    if (item.key == Key::C) return L"C=" + item.value;
    // Same as ToServiceSubject, but the escaped value is wrapped in quotes, so A, B becomes O="A\,
    // B".
    return std::wstring(ServiceName(item.key)) + L"=\"" + EscapeDnCommas(DoubleQuoteChars(item.value)) + L"\"";
  });
}
