#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ws/service_values.h"

// The service's contact records of a token's certificates (getCustomerInfo, setCustomerInfo): which
// record belongs to a certificate, and the records that an update sends.

// True when the record's serialNumber is the certificate's serial text, case ignored.
bool BelongsToCertificate(const ws::CustomerInfo& record, std::wstring_view serialText);

// The first record that belongs to the certificate; nullptr when none does.
const ws::CustomerInfo* FindContactRecord(const std::vector<ws::CustomerInfo>& records, std::wstring_view serialText);

// The records an update of one certificate's contact data sends, in the order of `records`: a record
// without serialNumber unchanged, each record of the certificate with the new phone (blanks removed)
// and e-mail (as typed), the other certificates' records left out. When no record belongs to the
// certificate, its own record (serialNumber and thumbprint) carries the new values at the end.
std::vector<ws::CustomerInfo> ContactRecordsToSend(const std::vector<ws::CustomerInfo>& records,
                                                   const ws::CustomerInfo& certificateRecord,
                                                   const std::wstring& phone, const std::wstring& email);
