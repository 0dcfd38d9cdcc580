#include "app/request_frame.h"

#include "app/service_requests.h"
#include "pages/service_request.h"
#include "ws/refusal_notice.h"
#include "ws/shown_message.h"

ws::CallResult CallInFrame(const std::string& endpoint, const std::wstring& tokenSerial, ws::Operation operation,
                           const ws::TokenWsRequest& request) {
  ws::ServiceContext service(endpoint, tokenSerial);
  ws::CallResult result =
      pages::CallUnderWaitWindow(service, operation, request, {.logFailure = true, .showRefusal = false}, 50);
  if (result.refused()) ws::ShowRefusal(ws::ShownMessage(*result.response));
  return result;
}

CertificateTypesAnswer FetchCertificateTypes(const std::string& endpoint, const std::wstring& tokenSerial) {
  CertificateTypesAnswer answer;
  answer.certificates = ReadTokenCertificates();
  const ws::CallResult result = CallInFrame(endpoint, tokenSerial, ws::Operation::GetCertificateTypes,
                                            CertificateTypesRequest(answer.certificates.contexts));
  if (result.accepted()) answer.certificateInfos = result.response->certificateInfos;
  return answer;
}

std::optional<ws::CertificationProfilesAndCAs> FetchCertificationProfiles(const std::string& endpoint,
                                                                          const std::wstring& tokenSerial) {
  const ws::CallResult result = CallInFrame(endpoint, tokenSerial, ws::Operation::GetCertificationProfilesAndCAs,
                                            ws::TokenWsRequest{});
  if (!result.accepted()) return std::nullopt;
  return result.response->certificationProfilesAndCAs;
}
