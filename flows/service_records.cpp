#include "flows/service_records.h"

#include <string>

#include "core/log.h"
#include "platform/text_convert.h"
#include "token/cert_names.h"
#include "ws/shown_message.h"

ws::TokenWsRequest CertificateTypesRequest(const std::vector<CertContextPtr>& certificates) {
  ws::TokenWsRequest request;
  for (const CertContextPtr& certificate : certificates) {
    ws::CertificateRequest entry;
    entry.thumbprint = Utf8ToWide(GetCertThumbprint(certificate->der()));
    request.certificateRequests.push_back(std::move(entry));
  }
  return request;
}

std::vector<ws::CertificateInfo> AskServiceRecords(ws::ServiceContext& service,
                                                   const std::vector<TokenCertificate>& certificates) {
  if (certificates.empty()) return {};  // nothing the records could list
  std::vector<CertContextPtr> shared;
  for (const TokenCertificate& entry : certificates) shared.push_back(entry.certificate->Share());
  constexpr ws::Operation kOperation = ws::Operation::GetCertificateTypes;
  const ws::CallResult result = service.Call(kOperation, CertificateTypesRequest(shared),
                                             ws::Reporting{.logFailure = true, .showRefusal = false});
  if (result.refused()) {
    WriteLog("%s refused: %s", std::string(ws::OperationName(kOperation)).c_str(),
             WideToUtf8(ws::ShownMessage(*result.response)).c_str());
  }
  return result.accepted() ? result.response->certificateInfos : std::vector<ws::CertificateInfo>();
}
