#pragma once

#include <optional>
#include <string>

#include "ws/namespace_table.h"
#include "ws/operations.h"
#include "ws/service_values.h"

// The service side of the wire, on the client's own generated serializers: a request body read into
// values, an answer written from values, and SOAP Faults of either envelope version.
namespace testsvc {

struct DecodedRequest {
  int error = 0;                            // the runtime's code when the body could not be read
  std::optional<ws::Operation> operation;   // the operation the body element names
  std::optional<ws::TokenWsRequest> fields; // its "tokenWSRequest", when present
};

DecodedRequest DecodeRequest(const std::string& body, const ws::NamespaceTable& namespaces);

// A SOAP 1.1 envelope with the operation's response element holding "return" (none when absent).
std::string EncodeResponse(ws::Operation operation, const std::optional<ws::TokenWsResponse>& answer,
                           const ws::NamespaceTable& namespaces);

enum class SoapVersion { Soap11, Soap12 };

// A Fault envelope: SOAP 1.1 with faultcode and faultstring, SOAP 1.2 with Code/Value and Reason/Text.
// The code is a qualified name such as "SOAP-ENV:Server"; the prefix SOAP-ENV is declared.
std::string FaultEnvelope(SoapVersion version, const std::string& code, const std::string& text);

}  // namespace testsvc
