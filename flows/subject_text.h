#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/service_enums.h"
#include "flows/subscriber_rows.h"

// The subscriber's name as the enrolment and renewal requests carry it: the request subject (an X.500
// name text, every value but C in double quotes) from which the PKCS#10 request is made, the service
// subject (the same names, values bare with their commas escaped) sent as subjectDn, and the reading
// of a service subject back into the subscriber form.

// What the subscriber form holds: the customer type, the nine rows (meaning by SubscriberRows), the
// province, the country and the two identity-document kinds.
struct SubscriberForm {
  int customerType = ENTERPRISE;
  std::array<std::wstring, kSubscriberRowCount> rows;
  std::wstring province;
  std::wstring country = L"VN";
  int personIdType = PERSON_ID_NONE;
  int orgIdType = ORG_ID_NONE;
};

// A prepared request's subject read for its confirmation page: the ten values (the nine rows, then
// the province), the country, both kinds (CMND and MDV when the subject names none) and the rows the
// page lists, with their label keys, in the order it lists them; empty values give no row.
inline constexpr int kPreparedValueCount = kSubscriberRowCount + 1;
struct ListedRow {
  RowLabel label;
  std::wstring value;  // trimmed, never empty
};
struct PreparedSubject {
  int customerType = ENTERPRISE;
  std::array<std::wstring, kPreparedValueCount> values;
  std::wstring country;
  int personIdType = PERSON_ID_CMND;
  int orgIdType = ORG_ID_MDV;
  std::vector<ListedRow> rows;
};
PreparedSubject ReadPreparedSubject(std::wstring_view subject, std::wstring_view certType);

// The subscriber form the prepared values stand for, from which its request subject is built.
SubscriberForm FormFromPrepared(const PreparedSubject& prepared);

// The values of one request; fields the customer type does not use stay empty.
struct SubjectFields {
  std::wstring cn, personNumber, orgNumber, o, ou, t, phone, e, l, st, c;
  int customerType = ENTERPRISE;
  int personIdType = PERSON_ID_NONE;
  int orgIdType = ORG_ID_NONE;
};

// A service subject read back into the form. A kind is set only when its prefix was found (the
// form's combo keeps its selection otherwise).
struct SubjectReading {
  int customerType = ENTERPRISE;
  std::array<std::wstring, kSubscriberRowCount> rows;
  std::wstring province;
  std::wstring country;
  std::optional<int> personIdType;
  std::optional<int> orgIdType;
};

// How escaped commas ("\,") are read: the registration turns them into plain commas in the whole text
// before searching; the re-issue unescapes each value only, so an identity number ends at "\,".
enum class EscapedCommas { WholeText, PerValue };

// Reads a service subject with the certType text of its request (PERSONAL, ENTERPRISE or STAFF; any
// other is read as ENTERPRISE). Never fails: what is not found stays empty.
SubjectReading ReadServiceSubject(std::wstring_view subject, std::wstring_view certType,
                                  EscapedCommas commas = EscapedCommas::WholeText);

// The request values from the form: each row by the customer type's meaning, ST from the province, C
// from the country; every blank taken out of the phone and the two identity numbers, nothing else
// trimmed.
SubjectFields SubjectFieldsFromForm(const SubscriberForm& form);

// Why a subject cannot be built; each has the language key of its message.
enum class SubjectRefusal { None, MissingField, BadCountry };
inline constexpr std::wstring_view kMissingFieldKey = L"241=";
inline constexpr std::wstring_view kBadCountryKey = L"184=";

// The required fields per customer type (CN, the identity numbers, O and ST) must be filled, and C,
// written bare, must be two letters or empty.
SubjectRefusal CheckSubjectFields(const SubjectFields& fields);

// E goes into the request as an IA5String, which holds ASCII characters only: an address with any
// other character (an internationalised domain, say) is refused at the form with the form's e-mail
// message rather than by the request's encoding after the key is made.
inline constexpr std::wstring_view kBadEmailKey = L"185=";
bool IsEncodableEmail(const SubjectFields& fields);

// The request subject. Every quoted value has its double quotes doubled; an empty C is left out.
// Only for fields that CheckSubjectFields accepts.
std::wstring FormatRequestSubject(const SubjectFields& fields);

// The service subject: the attributes of the request subject in the same order, the telephone named
// "telephoneNumber", values without their enclosing quotes and with every comma written "\,".
std::wstring ToServiceSubject(const SubjectFields& fields);

// The service subject of a prepared request: as ToServiceSubject, but every value but C keeps its
// enclosing quotes (and its doubled inner ones).
std::wstring ToQuotedServiceSubject(const SubjectFields& fields);
