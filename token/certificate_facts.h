#pragma once

#include <string>

#include "core/cert_subject_fields.h"
#include "core/service_enums.h"
#include "platform/cert_context.h"

// What a certificate tells about its subscriber, read once for every page that shows it (the
// issued-certificate check, the certificate pages that fill a subject form, the subscriber pages).
// No window here: each page maps the record onto its own controls.

// An identity number and its kind: a PersonIdType for the person, an OrgIdType for the organisation
// (both have MST 4 and BHXH 5).
struct IdentityNumber {
  std::wstring value;  // blanks removed; empty when the subject holds none
  int kind = 1;        // CMND or MDV when the subject holds none
};

struct CertificateFacts {
  std::wstring subjectText;  // the subject in the platform's X.500 form, most specific first
  // CN, O, OU, L and ST without enclosing quotes; the telephone number without blanks; C, E, T as read.
  CertSubjectFields subject;
  IdentityNumber person;        // "CMND:", else "HC:", else "CCCD:"
  IdentityNumber organisation;  // "MDV:", else "MNS:", else "QĐ:"
  // The tax ("MST:") or, without one, the social-insurance ("BHXH:") number; kind 0 when neither is there.
  IdentityNumber taxNumber{.value = {}, .kind = 0};
  std::wstring corporationId;  // the "Corporation:" value, trimmed
  std::string thumbprint;      // SHA-1 of the DER, 40 upper-case hex digits
  std::wstring validFrom;      // "%d-%m-%Y %H:%M:%S+07:00", written in UTC+7
  std::wstring validTo;
  std::wstring serial;  // the serial number's octets, most significant first, "%02x" each

  // The person's and the organisation's numbers for a customer type: the tax or insurance number
  // takes the kind of the person's number for a PERSONAL subscriber and of the organisation's for the
  // others, and its value too when it has one.
  IdentityNumber PersonFor(CustomerType customerType) const;
  IdentityNumber OrganisationFor(CustomerType customerType) const;

  // The customer type the numbers suggest when the service names none: no person's number
  // ENTERPRISE, a person's number without an organisation's PERSONAL, both STAFF.
  CustomerType InferredCustomerType() const;

  // The serial in upper-case hex, as the service is asked about it.
  std::wstring SerialUpper() const;
};

CertificateFacts ReadCertificateFacts(const CertContext& certificate);

// The label key of an identity row by its kind ("330=" ... "338=").
const wchar_t* PersonIdLabelKey(int kind);
const wchar_t* OrgIdLabelKey(int kind);
