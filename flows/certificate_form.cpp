/*
 * Turns a certificate's facts into a CertificateSubscriber and then into page rows. ReadOnlyParts
 * gives, per customer type, which part each of the ten read-only rows shows, and RowOf turns a
 * part into a label key and value. EditableValue points into the subscriber for each editable row,
 * in the order SubscriberRows gives. CertificateCustomerType settles the type before the
 * subscriber is read.
 */
#include "flows/certificate_form.h"

#include "token/cert_names.h"
#include "token/subject_dn.h"

namespace {

// What a read-only row shows beyond the editable form's parts: the validity.
enum class ShownPart { None, CN, PersonNumber, OrgNumber, O, OU, T, Phone, E, ValidFrom, ValidTo };

using RowParts = std::array<ShownPart, kReadOnlyRowCount>;

// Personal and enterprise fill eight rows and leave the last two as None; staff fill all ten. Any
// type other than PERSONAL or STAFF gets the enterprise layout.
const RowParts& ReadOnlyParts(CustomerType customerType) {
  using enum ShownPart;
  static constexpr RowParts kPersonal = {CN, PersonNumber, E, Phone, ValidFrom, ValidTo, None, None, None, None};
  static constexpr RowParts kEnterprise = {CN, O, OU, OrgNumber, E, Phone, ValidFrom, ValidTo, None, None};
  static constexpr RowParts kStaff = {CN, PersonNumber, E, Phone, ValidFrom, ValidTo, T, OU, O, OrgNumber};
  switch (customerType) {
    case PERSONAL:
      return kPersonal;
    case STAFF:
      return kStaff;
    case ENTERPRISE:
      break;
  }
  return kEnterprise;
}

ShownRow RowOf(ShownPart part, const CertificateSubscriber& s) {
  switch (part) {
    case ShownPart::CN:
      // The name row's label depends on the type: enterprise uses "327=", every other type "326=".
      return {s.customerType == ENTERPRISE ? L"327=" : L"326=", s.subject.cn};
    case ShownPart::PersonNumber:
      // The identity rows take their label from the number's kind, and the person's label also
      // from the customer type.
      return {PersonIdLabelKey(s.customerType, s.person.kind), s.person.value};
    case ShownPart::OrgNumber:
      return {OrgIdLabelKey(s.organisation.kind), s.organisation.value};
    case ShownPart::O:
      return {L"328=", s.subject.o};
    case ShownPart::OU:
      return {L"329=", s.subject.ou};
    case ShownPart::T:
      return {L"246=", s.subject.t};
    case ShownPart::Phone:
      return {L"221=", s.subject.telephoneNumber};
    case ShownPart::E:
      return {L"195=", s.subject.e};
    case ShownPart::ValidFrom:
      return {L"247=", s.validFrom};
    case ShownPart::ValidTo:
      return {L"248=", s.validTo};
    // None yields a default ShownRow whose empty label key makes hidden() true.
    case ShownPart::None:
      break;
  }
  return {};
}

// The pointer refers into the subscriber and is valid only while it lives. For None it is null,
// and that row keeps an empty value.
const std::wstring* EditableValue(SubjectPart part, const CertificateSubscriber& s) {
  switch (part) {
    case SubjectPart::CN:
      return &s.subject.cn;
    case SubjectPart::PersonNumber:
      return &s.person.value;
    case SubjectPart::OrgNumber:
      return &s.organisation.value;
    case SubjectPart::O:
      return &s.subject.o;
    case SubjectPart::OU:
      return &s.subject.ou;
    case SubjectPart::T:
      return &s.subject.t;
    case SubjectPart::Phone:
      return &s.subject.telephoneNumber;
    case SubjectPart::E:
      return &s.subject.e;
    case SubjectPart::L:
      return &s.subject.l;
    case SubjectPart::None:
      break;
  }
  return nullptr;
}

}  // namespace

CustomerType CertificateCustomerType(const CertificateFacts& facts,
                                     const std::vector<ws::CertificateInfo>& certificateInfos) {
  // The thumbprint is widened character by character so it can be compared with the service's wide
  // texts.
  const std::wstring thumbprint(facts.thumbprint.begin(), facts.thumbprint.end());
  for (const ws::CertificateInfo& record : certificateInfos) {
    if (!record.thumbprint || !HexTextEquals(*record.thumbprint, thumbprint)) continue;
    // The first matching record decides even when it has no certType: an empty text goes to
    // CustomerTypeFromText instead of falling back to the inferred type.
    return CustomerTypeFromText(record.certType.value_or(std::wstring()));
  }
  return facts.InferredCustomerType();
}

CertificateSubscriber ReadCertificateSubscriber(const CertificateFacts& facts, CustomerType customerType) {
  CertificateSubscriber subscriber{customerType,        facts.subject,  facts.PersonFor(customerType),
                                   facts.OrganisationFor(customerType), facts.validFrom, facts.validTo};
  // Only T has its enclosing quotes removed here, after the subject is copied.
  subscriber.subject.t = StripEnclosingQuotes(subscriber.subject.t);
  return subscriber;
}

std::array<ShownRow, kReadOnlyRowCount> ReadOnlySubscriberRows(const CertificateSubscriber& subscriber) {
  std::array<ShownRow, kReadOnlyRowCount> rows;
  const RowParts& parts = ReadOnlyParts(subscriber.customerType);
  // Row i shows parts[i], so the layout alone decides both the order and which rows are hidden.
  for (int row = 0; row < kReadOnlyRowCount; ++row) rows[row] = RowOf(parts[row], subscriber);
  return rows;
}

std::array<std::wstring, kSubscriberRowCount> EditableSubscriberRows(const CertificateSubscriber& subscriber) {
  std::array<std::wstring, kSubscriberRowCount> values;
  const auto& parts = SubscriberRows(subscriber.customerType);
  for (int row = 0; row < kSubscriberRowCount; ++row) {
    // Rows whose part is None keep their default empty string.
    if (const std::wstring* value = EditableValue(parts[row], subscriber)) values[row] = *value;
  }
  return values;
}

std::wstring ContactName(const CertificateSubscriber& subscriber) {
  // Staff and enterprise both use the organisation name, and only PERSONAL uses the CN.
  return subscriber.customerType == PERSONAL ? subscriber.subject.cn : subscriber.subject.o;
}
