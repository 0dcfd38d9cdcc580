#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/service_enums.h"
#include "flows/subscriber_rows.h"
#include "token/certificate_facts.h"
#include "ws/service_values.h"

// A token certificate read into the subscriber pages' forms: the customer type it belongs to, and the
// rows of the read-only pages (ten, with the validity) and of the editable one (nine, the enrolment
// form's rows). Texts are language keys.

// The customer type of the service's record whose thumbprint is the certificate's (case ignored,
// records without thumbprint skipped, the first match decides); without one, the type the identity
// numbers suggest.
CustomerType CertificateCustomerType(const CertificateFacts& facts,
                                     const std::vector<ws::CertificateInfo>& certificateInfos);

// What a certificate shows on the subscriber pages for a customer type: the attributes with their
// enclosing quotes taken off (T too), and the identity numbers with the kinds the subject gives them.
struct CertificateSubscriber {
  CustomerType customerType = ENTERPRISE;
  CertSubjectFields subject;
  IdentityNumber person;
  IdentityNumber organisation;
  std::wstring validFrom;
  std::wstring validTo;
};
CertificateSubscriber ReadCertificateSubscriber(const CertificateFacts& facts, CustomerType customerType);

// One row of a read-only page: its label key ("" for a hidden row) and the value shown.
struct ShownRow {
  std::wstring_view labelKey;
  std::wstring value;
  bool hidden() const { return labelKey.empty(); }
};
inline constexpr int kReadOnlyRowCount = 10;
std::array<ShownRow, kReadOnlyRowCount> ReadOnlySubscriberRows(const CertificateSubscriber& subscriber);

// The values of the editable form's nine rows (SubscriberRows); hidden rows empty.
std::array<std::wstring, kSubscriberRowCount> EditableSubscriberRows(const CertificateSubscriber& subscriber);

// The name the contact page addresses: the organisation, or the person's CN for PERSONAL.
std::wstring ContactName(const CertificateSubscriber& subscriber);
