/*
 * Reads a certificate once into a CertificateFacts record. The subject is rendered as platform
 * X.500 text and scanned for prefixed identity numbers, the structured subject fields are read and
 * tidied, and the thumbprint, validity times and serial are added. The record's methods then
 * choose which numbers and kinds a page shows for a customer type, and the label functions map
 * kinds to label keys.
 */
#include "token/certificate_facts.h"

#include <openssl/x509.h>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "core/cert_time_text.h"
#include "core/subject_search.h"
#include "core/text_helpers.h"
#include "platform/text_convert.h"
#include "token/cert_names.h"
#include "token/subject_dn.h"

namespace {

// A subject-text prefix paired with the identity kind it marks.
struct IdentityPrefix {
  std::wstring_view prefix;
  int kind;
};

// Order matters: FindIdentity returns the first prefix in the list that the subject holds, so a
// subject with both "CMND:" and "CCCD:" yields the CMND number.
constexpr std::array<IdentityPrefix, 3> kPersonPrefixes = {{{L"CMND:", PERSON_ID_CMND},
                                                             {L"HC:", PERSON_ID_HC},
                                                             {L"CCCD:", PERSON_ID_CCCD}}};
constexpr std::array<IdentityPrefix, 3> kOrganisationPrefixes = {{{L"MDV:", ORG_ID_MDV},
                                                                   {L"MNS:", ORG_ID_MNS},
                                                                   {L"QĐ:", ORG_ID_QD}}};
constexpr std::array<IdentityPrefix, 2> kTaxPrefixes = {{{L"MST:", PERSON_ID_MST}, {L"BHXH:", PERSON_ID_BHXH}}};
constexpr std::wstring_view kCorporationPrefix = L"Corporation:";

// The first prefix of the list that the subject holds (case-sensitive, its first occurrence): its kind
// and its value, the text up to the next "," or the end, blanks removed.
template <std::size_t N>
std::optional<IdentityNumber> FindIdentity(std::wstring_view subject, const std::array<IdentityPrefix, N>& prefixes) {
  for (const IdentityPrefix& candidate : prefixes) {
    if (const auto number = FindPrefixedNumber(subject, candidate.prefix)) {
      return IdentityNumber{RemoveSpaces(*number), candidate.kind};
    }
  }
  return std::nullopt;
}

// Re-encodes the subject name to DER so that NameBlobToString can render it. An encoding failure
// yields empty text, in which no identity is found.
std::wstring SubjectText(const CertContext& certificate) {
  const X509_NAME* subject = X509_get_subject_name(certificate.x509());
  unsigned char* der = nullptr;
  const int length = i2d_X509_NAME(subject, &der);
  if (length <= 0) return {};
  std::wstring text = NameBlobToString(std::string_view(reinterpret_cast<const char*>(der), length));
  OPENSSL_free(der);
  return text;
}

// Label keys indexed by identity kind; the label functions fall back on a fixed entry for a kind
// outside 0 to 5.
constexpr std::array<const wchar_t*, 6> kPersonLabels = {L"330=", L"330=", L"331=", L"334=", L"337=", L"338="};
constexpr std::array<const wchar_t*, 6> kOrgLabels = {L"337=", L"332=", L"333=", L"335=", L"337=", L"338="};

}  // namespace

CertificateFacts ReadCertificateFacts(const CertContext& certificate) {
  CertificateFacts facts;
  facts.subjectText = SubjectText(certificate);
  if (auto person = FindIdentity(facts.subjectText, kPersonPrefixes)) facts.person = std::move(*person);
  if (auto organisation = FindIdentity(facts.subjectText, kOrganisationPrefixes)) {
    facts.organisation = std::move(*organisation);
  }
  if (auto tax = FindIdentity(facts.subjectText, kTaxPrefixes)) facts.taxNumber = std::move(*tax);
  facts.corporationId = FindAttributeValue(facts.subjectText, kCorporationPrefix);

  // The structured fields come from the X509 name itself, not from subjectText.
  GetCertSubjectFields(certificate.x509(), facts.subject);
  CertSubjectFields& subject = facts.subject;
  subject.telephoneNumber = RemoveSpaces(subject.telephoneNumber);
  // Only these five fields lose enclosing quotes; the rest keep what was read.
  for (std::wstring* quoted : {&subject.cn, &subject.o, &subject.ou, &subject.l, &subject.st}) {
    *quoted = StripEnclosingQuotes(*quoted);
  }

  facts.thumbprint = GetCertThumbprint(certificate.der());
  facts.validFrom = CertTimeText(X509_get0_notBefore(certificate.x509()));
  facts.validTo = CertTimeText(X509_get0_notAfter(certificate.x509()));
  facts.serial = Utf8ToWide(GetCertSerialText(certificate));
  return facts;
}

// Example: for PERSONAL, with person {"0123", 1} and tax {"", 4}, the result is {"0123", 4}; with
// tax value "8000" it is {"8000", 4}. Any other type, or a tax kind of 0, returns person
// unchanged.
IdentityNumber CertificateFacts::PersonFor(CustomerType customerType) const {
  if (customerType != PERSONAL || taxNumber.kind == 0) return person;
  return {taxNumber.value.empty() ? person.value : taxNumber.value, taxNumber.kind};
}

// Mirrors PersonFor: the tax or insurance number stands in for the organisation's number for every
// type except PERSONAL.
IdentityNumber CertificateFacts::OrganisationFor(CustomerType customerType) const {
  if (customerType == PERSONAL || taxNumber.kind == 0) return organisation;
  return {taxNumber.value.empty() ? organisation.value : taxNumber.value, taxNumber.kind};
}

CustomerType CertificateFacts::InferredCustomerType() const {
  // With no person's number the answer is ENTERPRISE, even when the organisation's number is
  // missing too.
  if (person.value.empty()) return ENTERPRISE;
  return organisation.value.empty() ? PERSONAL : STAFF;
}

// Hex digits a to f become A to F; the digits 0 to 9 are unchanged.
std::wstring CertificateFacts::SerialUpper() const {
  std::wstring upper = serial;
  for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return upper;
}

const wchar_t* PersonIdLabelKey(int kind) {
  // A kind outside the table gets the label of kind 1.
  return kind >= 0 && kind < static_cast<int>(kPersonLabels.size()) ? kPersonLabels[kind] : kPersonLabels[1];
}

const wchar_t* OrgIdLabelKey(int kind) {
  // A kind outside the table gets the label of kind 0.
  return kind >= 0 && kind < static_cast<int>(kOrgLabels.size()) ? kOrgLabels[kind] : kOrgLabels[0];
}
