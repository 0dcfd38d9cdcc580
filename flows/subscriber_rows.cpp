/*
 * Holds the tables behind the subscriber form: the row layout per customer type, the person and
 * organisation kind tables, and the customer-type combo keys. It answers label, prefix and mirror
 * questions from them. Per-row queries index SubscriberRows by customer type. Kinds outside the
 * accepted range are folded to the none kind before a kind table is indexed.
 */
#include "flows/subscriber_rows.h"

namespace {

using enum SubjectPart;

// Row 0 is CN for every known type. PERSONAL uses five rows, ENTERPRISE seven and STAFF all nine.
constexpr std::array<SubjectPart, kSubscriberRowCount> kPersonalRows = {CN, PersonNumber, E, Phone, L, None, None, None, None};
constexpr std::array<SubjectPart, kSubscriberRowCount> kEnterpriseRows = {CN, O, OU, OrgNumber, E, Phone, L, None, None};
constexpr std::array<SubjectPart, kSubscriberRowCount> kStaffRows = {CN, PersonNumber, E, Phone, L, T, OU, O, OrgNumber};
constexpr std::array<SubjectPart, kSubscriberRowCount> kNoRows = {None, None, None, None, None, None, None, None, None};

// The kind whose label and prefix a number takes: a STAFF subscriber's MST and BHXH belong to the
// organisation, and any kind outside the list counts as none.
int PersonKindOf(int customerType, int personIdType) {
  // For STAFF the last accepted person kind is CCCD, so MST and BHXH become none. For example,
  // STAFF with BHXH gives PERSON_ID_NONE.
  const int last = customerType == STAFF ? PERSON_ID_CCCD : PERSON_ID_BHXH;
  return personIdType >= 1 && personIdType <= last ? personIdType : PERSON_ID_NONE;
}

// Kinds 1 to 5 pass, and any other becomes ORG_ID_NONE, including negatives.
int OrgKindOf(int orgIdType) { return orgIdType >= 1 && orgIdType < kIdKindCount ? orgIdType : ORG_ID_NONE; }

}  // namespace

// Entry 0 is the none kind. It shares the CMND prefix, so an unknown kind still writes "CMND".
const std::array<IdKind, kIdKindCount> kPersonIdKinds = {{
    {L"336= ", L"CMND"},
    {L"330= ", L"CMND"},
    {L"331= ", L"HC"},
    {L"334= ", L"CCCD"},
    {L"337= ", L"MST"},
    {L"338= ", L"BHXH"},
}};

const std::array<IdKind, kIdKindCount> kOrgIdKinds = {{
    {L"336= ", L"MDV"},
    {L"332= ", L"MDV"},
    {L"333= ", L"MNS"},
    {L"335= ", L"QĐ"},
    {L"337= ", L"MST"},
    {L"338= ", L"BHXH"},
}};

const std::array<std::wstring_view, 3> kCustomerTypeItemKeys = {L"280= ", L"281= ", L"282= "};

// PERSONAL is offered all six kinds. Other types get four, which leaves out MST and BHXH at
// indices 4 and 5.
int OfferedPersonIdKinds(int customerType) { return customerType == PERSONAL ? kIdKindCount : 4; }

const std::array<SubjectPart, kSubscriberRowCount>& SubscriberRows(int customerType) {
  switch (customerType) {
    case PERSONAL:
      return kPersonalRows;
    case ENTERPRISE:
      return kEnterpriseRows;
    case STAFF:
      return kStaffRows;
    default:
      return kNoRows;
  }
}

RowLabel SubscriberRowLabel(int customerType, int row, int personIdType, int orgIdType) {
  // A row out of range gets the same empty label as a hidden row.
  if (row < 0 || row >= kSubscriberRowCount) return {};
  switch (SubscriberRows(customerType)[row]) {
    case CN:
      // Only ENTERPRISE uses a different CN label. CN, the identity numbers and O are marked
      // required.
      return {customerType == ENTERPRISE ? L"327=" : L"326=", true};
    case PersonNumber:
      return {PersonIdLabelKey(customerType, personIdType), true};
    case OrgNumber:
      return {OrgIdLabelKey(orgIdType), true};
    case O:
      return {L"328=", true};
    case OU:
      return {L"329=", false};
    case T:
      return {L"246=", false};
    case Phone:
      return {L"221=", false};
    case E:
      return {L"195=", false};
    case L:
      return {L"234=", false};
    case None:
      break;
  }
  return {};
}

std::wstring_view PersonIdLabelKey(int customerType, int personIdType) {
  return PersonIdLabelKey(PersonKindOf(customerType, personIdType));
}

std::wstring_view PersonUidPrefix(int customerType, int personIdType) {
  return kPersonIdKinds[PersonKindOf(customerType, personIdType)].prefix;
}

std::wstring_view OrgUidPrefix(int orgIdType) { return kOrgIdKinds[OrgKindOf(orgIdType)].prefix; }

MirrorTarget MirrorOf(int customerType, int row) {
  // ENTERPRISE row 0, which is CN, is checked before the range test and mirrors into the
  // organisation row.
  if (customerType == ENTERPRISE && row == 0) return MirrorTarget::OrganisationRow;
  if (row < 0 || row >= kSubscriberRowCount) return MirrorTarget::None;
  const auto& rows = SubscriberRows(customerType);
  // Phone and E mirror to the contract wherever the type places them. The phone sits in row 3 for
  // PERSONAL and row 5 for ENTERPRISE.
  if (rows[row] == Phone) return MirrorTarget::ContractPhone;
  if (rows[row] == E) return MirrorTarget::ContractEmail;
  return MirrorTarget::None;
}

bool IsRefusedTypedChar(wchar_t c) { return c == L'=' || c == L'\\' || c == L'+' || c == L'"'; }
