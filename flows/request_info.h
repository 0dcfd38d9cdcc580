#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/service_enums.h"
#include "flows/certificate_form.h"
#include "flows/subject_text.h"
#include "token/certificate_facts.h"
#include "ws/service_values.h"

// The subject values of a certificate request, as the request pages hold them: twelve texts, empty
// when the subject has none.
struct CRequestInfo {
  std::wstring cn;
  std::wstring personId;
  std::wstring e;
  std::wstring telephoneNumber;
  std::wstring t;
  std::wstring ou;
  std::wstring o;
  std::wstring corporationId;
  std::wstring orgId;
  std::wstring l;
  std::wstring st;
  std::wstring c;

  bool operator==(const CRequestInfo&) const = default;
};

// The values of a token certificate for the customer type it was decided to belong to: the tax or
// insurance number stands in for the person's number of a PERSONAL subscriber and for the
// organisation's otherwise; CN, O, OU, L, ST and T without their enclosing quotes.
CRequestInfo RequestInfoFromCertificate(const CertificateFacts& facts, CustomerType customerType);

// The values of a request read from its form or prepared subject; C and the corporation identity stay
// empty (the caller keeps its own).
CRequestInfo RequestInfoFromSubjectFields(const SubjectFields& fields);

// A token certificate as the certificate pages (document download, deletion) read it: its customer
// type, its ten read-only rows and its request values. These pages show the title as the subject
// holds it, quotes and all.
struct CertificatePageReading {
  CustomerType customerType = ENTERPRISE;
  std::array<ShownRow, kReadOnlyRowCount> rows;
  CRequestInfo requestInfo;
};
CertificatePageReading ReadCertificateForPage(const CertificateFacts& facts,
                                              const std::vector<ws::CertificateInfo>& certInfos);
