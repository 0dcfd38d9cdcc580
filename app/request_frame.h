#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/token_certificates.h"
#include "ws/operations.h"
#include "ws/service_context.h"
#include "ws/service_values.h"

// The main window's service requests, for a worker: the call with the endpoint and the token serial of
// the main window, under the wait window ("290="), which closes before the service's refusal is
// shown. A transport failure or fault is only logged. The answers are handed to the main window, which
// keeps them on the UI thread.
ws::CallResult CallInFrame(const std::string& endpoint, const std::wstring& tokenSerial, ws::Operation operation,
                           const ws::TokenWsRequest& request);

// getCertificateTypes for the token's certificates, read from the token just before.
struct CertificateTypesAnswer {
  TokenCertificates certificates;
  std::optional<std::vector<ws::CertificateInfo>> certificateInfos;  // set when the service accepted
};
CertificateTypesAnswer FetchCertificateTypes(const std::string& endpoint, const std::wstring& tokenSerial);

// getCertificationProfilesAndCAs: the record of an accepted answer that holds one.
std::optional<ws::CertificationProfilesAndCAs> FetchCertificationProfiles(const std::string& endpoint,
                                                                          const std::wstring& tokenSerial);
