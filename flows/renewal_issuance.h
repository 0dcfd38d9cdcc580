#pragma once

#include <array>
#include <string>

#include "core/pin_transport.h"
#include "flows/certificate_installation.h"
#include "flows/certificate_meant.h"
#include "flows/request_info.h"
#include "flows/request_key.h"
#include "flows/subject_text.h"
#include "ws/service_values.h"

// The issuance of a renewal that the service prepared: the key, the PKCS#10 request sent by sendCsr
// with the prepared request's session and request numbers, then every certificate the answer returns
// installed, reported and put in the place of the one it renews. Two pages run it: the prepared-renewal
// page (a RENEWAL or CHANGE_INFO whose new subject the service prepared) and the compensation prompt
// (the renewal of a token certificate, sent as COMPENSATION after a login with the holder's PIN).
// Each run works on a copy of its page's inputs on the page's worker thread.

// What a run needs of its page's window besides the installation's messages and check.
class RenewalHost : public InstallationHost {
 public:
  // A message box over the page with the warning icon.
  virtual void ShowWarning(const std::wstring& text) = 0;
  // The wait window ("290=" as text and caption, the bar at 50). Closing one that is not open does
  // nothing.
  virtual void OpenWaitWindow() = 0;
  virtual void CloseWaitWindow() = 0;
};

// How the page ends a run.
enum class RenewalRunEnd {
  StayOpen,      // stopped (its message shown): the page's button is enabled again
  CloseRefused,  // the service refused the request: the prepared-renewal page closes (IDCANCEL)
  Done,          // every returned certificate handled: the page ends with IDOK
};

// The prepared-renewal page's inputs.
struct PreparedRenewalInputs {
  std::string endpoint;
  std::wstring tokenSerial;
  // The prepared subject as the page read it.
  int customerType = ENTERPRISE;
  std::array<std::wstring, kPreparedValueCount> values;
  std::wstring country;
  int personIdType = PERSON_ID_CMND;
  int orgIdType = ORG_ID_MDV;
  // The hash that the replaced certificate signs first (base64; empty: none).
  std::wstring hashList;
  // The replaced certificate as the service named it (flows/certificate_meant.h): the signer of the
  // prepared hash and the certificate removed after the installation are the one with oldThumbprint
  // alone when one was sent (empty: none), else the one of oldSerial among the service's CAs as the
  // synchronisation learned them.
  std::wstring oldThumbprint;
  std::wstring oldSerial;
  IssuersMeant serviceCas;
  std::wstring oldContainer;  // the key of the certificate the page showed, requested for when no new key pair is made
  bool deleteOldCert = false;
  // The key.
  bool newKeyPair = false;
  bool backupKey = false;
  int keySize = 0;
  // Sent as they are.
  std::wstring certType;
  ws::OptionalInt requestId;
  ws::OptionalInt profileId;
  int requestType = RENEWAL;
  std::wstring sessionId;
};

struct PreparedRenewalRun {
  RenewalRunEnd end = RenewalRunEnd::StayOpen;
  CRequestInfo requestInfo;     // the subject values requested (written once they are checked)
  std::wstring csr;             // base64 DER; empty when none was made
  std::wstring serviceSubject;  // sent as subjectDn
};

// kept: what the page's last run left for the next one (a key whose request did not reach the
// service).
PreparedRenewalRun IssuePreparedRenewal(const PreparedRenewalInputs& inputs, RenewalHost& host, KeptRequestKey& kept);

// The compensation prompt's inputs.
struct CompensationInputs {
  std::string endpoint;
  SecretText pin;
  // The certificate renewed and then removed (flows/certificate_meant.h): the one with the thumbprint
  // alone when one was sent, else the one of oldSerial among the service's CAs as the synchronisation
  // learned them.
  std::wstring thumbprint;
  std::wstring oldSerial;
  IssuersMeant serviceCas;
  bool deleteOldCert = false;
  bool newKeyPair = false;
  int keySize = 0;
  ws::OptionalInt requestId;
  ws::OptionalInt profileId;
  std::wstring sessionId;
};

struct CompensationRun {
  RenewalRunEnd end = RenewalRunEnd::StayOpen;
  std::wstring tokenSerial;   // read from the token; empty when it could not be
  CRequestInfo requestInfo;   // the renewed certificate's values
  std::wstring customerType;  // "PERSONAL", "ENTERPRISE" or "STAFF", sent as certType
  std::wstring csr;
  std::wstring serviceSubject;
};

// Logs the session out and in again with the PIN; a failed login leaves it logged out, which the host
// hears of (SessionLoggedOut).
CompensationRun IssueCompensationRenewal(const CompensationInputs& inputs, RenewalHost& host, KeptRequestKey& kept);
