#pragma once

#include <array>
#include <string_view>

#include "core/service_enums.h"
#include "token/certificate_facts.h"

// The subscriber form shared by enrolment and renewal: its customer types, identity-document kinds,
// nine rows and what each row holds per customer type, the contact mirrors and the typed characters
// it refuses. Texts are language keys.

inline constexpr int kSubscriberRowCount = 9;

// The attribute a subscriber row holds; None: the row is hidden.
enum class SubjectPart { None, CN, PersonNumber, OrgNumber, O, OU, T, Phone, E, L };

// PersonIdType and OrgIdType (core/service_enums.h) are the indices of the kind tables below.
inline constexpr int kIdKindCount = 6;

// One identity-document kind: its combo item key (with the blank) and the word that prefixes its
// number in a subject. Its row label is the certificate facts' (PersonIdLabelKey, OrgIdLabelKey).
struct IdKind {
  std::wstring_view itemKey;
  std::wstring_view prefix;
};
extern const std::array<IdKind, kIdKindCount> kPersonIdKinds;
extern const std::array<IdKind, kIdKindCount> kOrgIdKinds;

// The customer-type combo items, index = CustomerType.
extern const std::array<std::wstring_view, 3> kCustomerTypeItemKeys;

// How many person kinds the free form offers: all six for PERSONAL, none to CCCD otherwise.
int OfferedPersonIdKinds(int customerType);

// What each row holds for the customer type; every row None for an unknown type.
const std::array<SubjectPart, kSubscriberRowCount>& SubscriberRows(int customerType);

// A row's label: its key ("" for a hidden row) and whether it is marked required ("%s (*)").
struct RowLabel {
  std::wstring_view key;
  bool required = false;
};
RowLabel SubscriberRowLabel(int customerType, int row, int personIdType, int orgIdType);

// The label keys of the identity rows. A STAFF subscriber's person number has its own label only for
// CMND, HC and CCCD.
std::wstring_view PersonIdLabelKey(int customerType, int personIdType);

// The prefix words written into a request subject. A STAFF subscriber's MST and BHXH belong to the
// organisation, so the person prefix is then "CMND"; kinds outside 1 to 5 give "CMND" and "MDV".
std::wstring_view PersonUidPrefix(int customerType, int personIdType);
std::wstring_view OrgUidPrefix(int orgIdType);

// Where a typed subscriber row is copied at every change, by customer type.
enum class MirrorTarget { None, OrganisationRow, ContractPhone, ContractEmail };
MirrorTarget MirrorOf(int customerType, int row);

// The characters the forms refuse ("=", "\", "+" and the double quote): not taken when typed, left out
// of pasted text.
bool IsRefusedTypedChar(wchar_t c);
