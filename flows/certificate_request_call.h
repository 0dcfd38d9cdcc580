#pragma once

#include <string>
#include <string_view>

#include "core/service_enums.h"
#include "flows/flow_host.h"
#include "ws/operations.h"
#include "ws/service_context.h"
#include "ws/service_values.h"

// The requestCertificate call with which a page asks the service to open a certificate request on its
// side: a registration without a key, a renewal, a change of the subscriber information. Nothing is
// made on the token; the service answers with a code and a message, and the request it prepares
// reaches the token later through the synchronisation.

// The members of the one certificate request a page sends; every member not named here, and every
// optional one left empty, stays as a new record has it (absent, false, 0).
struct CertificateRequestMembers {
  RequestType type = ISSUE;  // sent as its text ("ISSUE", "RENEWAL", "CHANGE_INFO")
  std::wstring subjectDn;    // the service subject
  std::wstring certType;     // "PERSONAL", "ENTERPRISE" or "STAFF"
  bool backupKeyEnabled = false;
  bool generateNewKeyPair = false;
  ws::OptionalText oldSerialNumber;         // the certificate renewed or changed
  ws::OptionalText thumbprint;              // the same certificate's
  ws::OptionalText caName;                  // the authority asked, when no profile is named
  ws::OptionalInt certificationProfileId;   // the profile the holder chose
  ws::OptionalText phoneContract;           // the contract's contacts of a registration
  ws::OptionalText emailContract;
};

// The certificate request record the members make.
ws::CertificateRequest CertificateRequestRecord(const CertificateRequestMembers& members);

// What the worker needs, copied by the page on the UI thread before the worker starts.
struct CertificateRequestCall {
  std::string endpoint;      // UTF-8
  std::wstring tokenSerial;  // for the authentication code and the token information
  CertificateRequestMembers members;
  // The page's own texts, as language keys (caption "90=" on every box).
  std::wstring_view transportKey;  // the call failed: shown with the warning icon, nothing logged
  std::wstring_view acceptedKey;   // the service accepted: shown with the information icon
};

enum class CertificateRequestOutcome {
  TransportFailure,  // the page's transport text was shown
  WithoutReturn,     // the answer had no "return" record: logged, nothing shown
  Refused,           // the service's responseMessage was shown (an empty text when it sent none)
  Accepted,          // the page's accepted text was shown; the page then ends with IDOK
};

// What the call needs of the page's window besides the messages of FlowHost.
class CertificateRequestHost : public FlowHost {
 public:
  // A message box over the caller's window with the caption "90=" and the warning icon.
  virtual void ShowWarning(const std::wstring& text) = 0;
  // Makes the call while the caller's wait window stands; the wait window has closed when it returns,
  // before anything is shown.
  virtual ws::CallResult CallWhileWaiting(ws::ServiceContext& service, ws::Operation operation,
                                          const ws::TokenWsRequest& request, ws::Reporting reporting) = 0;
};

// One requestCertificate call on a frame of its own, its outcome shown through the host. Runs on the
// caller's worker thread.
CertificateRequestOutcome RequestCertificate(CertificateRequestHost& host, const CertificateRequestCall& call);
