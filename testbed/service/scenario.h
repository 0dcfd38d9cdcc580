#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testbed/service/soap_codec.h"
#include "ws/operations.h"
#include "ws/service_values.h"

// What the test service answers: per operation a queue of answers taken in order, then a default
// (an accepted empty answer unless set), and the files it serves over HTTPS GET.
namespace testsvc {

struct Answer {
  enum class Kind {
    Response,    // a SOAP answer with "return" (or without, when response is empty)
    Fault,       // a SOAP Fault, HTTP 500
    Body,        // the XML body as given, with an HTTP status
    Raw,         // the whole HTTP answer as given, byte for byte
    HttpStatus,  // an HTTP error without a SOAP message
    Drop,        // the connection closed without an answer and without the TLS close alert
    Stall,       // no answer until the time has passed or the service stops, then closed
  };

  Kind kind = Kind::Response;
  std::optional<ws::TokenWsResponse> response = ws::TokenWsResponse{};
  // Response: an issued certificate is added to certificateRequests for every request record that
  // carries a csr; a csr that does not parse or verify turns the answer into a refusal.
  bool issueCertificates = false;
  SoapVersion soapVersion = SoapVersion::Soap11;
  std::string faultCode;
  std::string faultString;
  int httpStatus = 200;
  std::string bytes;
  std::chrono::milliseconds delay{0};  // waited before answering; for Stall the time held (0: until stop)

  static Answer Accepted(ws::TokenWsResponse response = {});
  static Answer Refused(int responseCode, std::wstring responseMessage);
  static Answer WithoutReturn();
  static Answer Fault(SoapVersion version, std::string code, std::string text);
  static Answer Body(std::string xml, int httpStatus = 200);
  static Answer Raw(std::string bytes);
  static Answer HttpError(int status);
  static Answer Drop();
  static Answer Stall(std::chrono::milliseconds duration = {});
};

struct ServedFile {
  int status = 200;
  std::string content;
  std::size_t chunkBytes = 0;               // non-zero: sent in pieces of this size ...
  std::chrono::milliseconds chunkDelay{0};  // ... with this pause between them (a slow transfer)
};

struct Scenario {
  std::map<ws::Operation, std::vector<Answer>> answers;
  std::map<ws::Operation, Answer> defaults;
  std::map<std::string, ServedFile> files;  // by request path without the leading "/"
};

}  // namespace testsvc
