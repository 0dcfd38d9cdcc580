/*
 * Matches the service's contact records to a certificate by serial text, case ignored, and builds
 * the list that an update sends. ContactRecordsToSend keeps records without a serial as they are,
 * puts the new phone and e-mail on each record of the certificate, and drops the records of other
 * certificates. When no record matched, it appends the certificate's own record.
 */
#include "flows/contact_records.h"

#include <algorithm>

#include "core/text_helpers.h"

namespace {

ws::CustomerInfo WithContact(ws::CustomerInfo record, const std::wstring& phone, const std::wstring& email) {
  record.phone = RemoveSpaces(phone);
  record.email = email;
  return record;
}

}  // namespace

bool BelongsToCertificate(const ws::CustomerInfo& record, std::wstring_view serialText) {
  // A record without serialNumber never belongs to any certificate.
  return record.serialNumber && EqualsIgnoringCase(*record.serialNumber, serialText);
}

const ws::CustomerInfo* FindContactRecord(const std::vector<ws::CustomerInfo>& records, std::wstring_view serialText) {
  const auto found = std::find_if(records.begin(), records.end(),
                                  [&](const ws::CustomerInfo& record) { return BelongsToCertificate(record, serialText); });
  return found == records.end() ? nullptr : &*found;
}

std::vector<ws::CustomerInfo> ContactRecordsToSend(const std::vector<ws::CustomerInfo>& records,
                                                   const ws::CustomerInfo& certificateRecord,
                                                   const std::wstring& phone, const std::wstring& email) {
  // With no serial on certificateRecord, the text is empty, so only records whose serialNumber is
  // present but empty count as the certificate's.
  const std::wstring serialText = certificateRecord.serialNumber.value_or(std::wstring());
  std::vector<ws::CustomerInfo> sent;
  bool certificateSent = false;
  for (const ws::CustomerInfo& record : records) {
    if (!record.serialNumber) {
      sent.push_back(record);
    } else if (BelongsToCertificate(record, serialText)) {
      sent.push_back(WithContact(record, phone, email));
      certificateSent = true;
    }
  }
  // Example: records [no serial X, "0A", "0B"] with certificate serial "0a" give [X, 0A with new
  // contact]; with "0C" they give [X, certificateRecord with new contact].
  if (!certificateSent) sent.push_back(WithContact(certificateRecord, phone, email));
  return sent;
}
