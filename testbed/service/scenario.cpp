/*
 * Factory functions that build each kind of test-service Answer from a default one. The default is
 * a Response kind holding an engaged, empty TokenWsResponse with HTTP status 200; each factory
 * changes only the fields it names.
 */
#include "testbed/service/scenario.h"

#include <utility>

namespace testsvc {

Answer Answer::Accepted(ws::TokenWsResponse response) {
  Answer answer;
  answer.response = std::move(response);
  return answer;
}

Answer Answer::Refused(int responseCode, std::wstring responseMessage) {
  Answer answer;
  // Writing through response relies on the default holding an engaged response; a refusal stays a
  // Response kind, told apart only by its code and message.
  answer.response->responseCode = responseCode;
  answer.response->responseMessage = std::move(responseMessage);
  return answer;
}

Answer Answer::WithoutReturn() {
  Answer answer;
  // The emptied optional makes EncodeResponse leave return_ unset.
  answer.response.reset();
  return answer;
}

Answer Answer::Fault(SoapVersion version, std::string code, std::string text) {
  Answer answer;
  answer.kind = Kind::Fault;
  answer.soapVersion = version;
  answer.faultCode = std::move(code);
  answer.faultString = std::move(text);
  // A fault is HTTP 500 unless httpStatus is set afterwards, as the JSON reader does.
  answer.httpStatus = 500;
  return answer;
}

Answer Answer::Body(std::string xml, int httpStatus) {
  Answer answer;
  answer.kind = Kind::Body;
  answer.bytes = std::move(xml);
  answer.httpStatus = httpStatus;
  return answer;
}

Answer Answer::Raw(std::string bytes) {
  Answer answer;
  answer.kind = Kind::Raw;
  answer.bytes = std::move(bytes);
  return answer;
}

Answer Answer::HttpError(int status) {
  Answer answer;
  answer.kind = Kind::HttpStatus;
  answer.httpStatus = status;
  return answer;
}

Answer Answer::Drop() {
  Answer answer;
  answer.kind = Kind::Drop;
  return answer;
}

Answer Answer::Stall(std::chrono::milliseconds duration) {
  Answer answer;
  answer.kind = Kind::Stall;
  answer.delay = duration;
  return answer;
}

}  // namespace testsvc
