/*
 * Starts the loopback service with a scenario file and waits until it has written its port and CA
 * files, then serves the benches' three kinds of client against it. RoundTripWorld has to exist
 * first, because its endpoint, port, CA bundle and request values feed ProgramRun,
 * RecordedRunBytes, BareClient and BareSoapClient. RecordedRunBytes rebuilds raw HTTP requests
 * from the service's JSON-lines record, and BareClient replays those bytes over OpenSSL.
 * BareSoapClient makes the same calls through the generated stubs and frees each call's data
 * before the next call.
 */
#include "bench/ws/round_trip_world.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "core/auth_code.h"
#include "core/client_info.h"
#include "core/lang_text.h"
#include "tests/support/temp_dir.h"
#include "ws/operations.h"
#include "ws/record_conversion.h"
#include "ws/service_context.h"
#include "ws/soap_context.h"
#include "soapH.h"

namespace wsbench {
namespace {

constexpr char kServiceNamespace[] = "http://tokenws.bench.zel/";
constexpr wchar_t kTokenSerial[] = L"ZT01A2B3C4D5E6F7";
// Bounds the constructor's wait for the service's files; the exception text there states the same
// limit in seconds.
constexpr std::chrono::seconds kServiceStartLimit{20};

// Each getTokenInfo record gets the serial and thumbprint of the TokenInfoRequest record with the
// same index. For example, i = 3 gives serial suffix 1003 on both sides. setStatusInfo answers
// only with code 0.
nlohmann::json Scenario() {
  nlohmann::json infos = nlohmann::json::array();
  for (int i = 0; i < kCertificates; ++i) {
    infos.push_back({{"serialNumber", "5a00" + std::to_string(1000 + i)},
                     {"thumbprint", "0123456789ABCDEF0123456789ABCDEF0123" + std::to_string(1000 + i)},
                     {"certType", "PERSONAL"}});
  }
  return {{"defaults",
           {{"getTokenInfo", {{"response", {{"responseCode", 0}, {"certificateInfos", infos}}}}},
            {"setStatusInfo", {{"response", {{"responseCode", 0}}}}}}}};
}

// Builds kCertificates records whose serials and thumbprints follow the same formulas as
// Scenario's, so the two stay in step if kCertificates changes.
ws::TokenWsRequest TokenInfoRequest() {
  ws::TokenWsRequest request;
  for (int i = 0; i < kCertificates; ++i) {
    ws::CertificateRequest record;
    record.serialNumber = L"5a00" + std::to_wstring(1000 + i);
    record.subjectDn = L"CN=Nguy\u1EC5n V\u0103n A " + std::to_wstring(i) + L", O=ZEL, ST=H\u00E0 N\u1ED9i, C=VN";
    record.thumbprint = L"0123456789ABCDEF0123456789ABCDEF0123" + std::to_wstring(1000 + i);
    request.certificateRequests.push_back(record);
  }
  return request;
}

// A single record with fixed values. The common part is added later, by WithCommonPart for the
// bare SOAP client.
ws::TokenWsRequest StatusReport() {
  ws::TokenWsRequest request;
  ws::CertificateRequest record;
  record.requestId = 1001;
  record.type = L"RENEWAL";
  request.certificateRequests.push_back(record);
  return request;
}

// An HTTP answer whose head and Content-Length bytes of body have arrived.
bool AnswerComplete(const std::string& answer) {
  // Needs both the blank line ending the head and a Content-Length field inside the head. An
  // answer without that field never counts as complete, so Run's read loop ends only when SSL_read
  // stops returning data.
  const std::size_t headEnd = answer.find("\r\n\r\n");
  const std::size_t field = answer.find("Content-Length: ");
  if (headEnd == std::string::npos || field == std::string::npos || field > headEnd) return false;
  // stoul stops at the CR after the digits. For example, a head ending at offset 100 with a length
  // of 250 is complete at 354 bytes.
  return answer.size() >= headEnd + 4 + std::stoul(answer.substr(field + 16));
}

// A request with the common part every call of the program carries: the authentication code and the
// token's facts, made from the same serial.
ws::TokenWsRequest WithCommonPart(ws::TokenWsRequest request) {
  // Built from the same serial that goes into tokenSn below.
  request.authenticationCode = MakeAuthenticationCode(kTokenSerial);
  request.tokenInfo = ws::TokenInfo{};
  request.tokenInfo->tokenSn = kTokenSerial;
  request.tokenInfo->tokenVersion = GetClientInfoJson();
  request.tokenInfo->useLanguageVN = IsVietnameseLanguage();
  return request;
}

}  // namespace

RoundTripWorld::RoundTripWorld() : tokenInfo(TokenInfoRequest()), statusReport(StatusReport()) {
  // Set before the service starts, so the program's contexts, the service and the bare SOAP
  // client's namespace table all use one namespace.
  environment.Set("ServiceNamespace", kServiceNamespace);
  const std::filesystem::path scenario = environment.dir() / "scenario.json";
  testing_support::WriteFile(scenario, Scenario().dump());
  const std::filesystem::path portFile = environment.dir() / "port";
  caBundle = (environment.dir() / "service-ca.pem").string();
  record = environment.dir() / "requests.jsonl";
  // The service gets the scenario, the namespace and three paths to write to: port, CA bundle and
  // request record.
  service = std::make_unique<SpawnedProgram>(std::vector<std::string>{
      KW_TEST_SERVICE_PATH, "--scenario", scenario.string(), "--namespace", kServiceNamespace, "--port-file",
      portFile.string(), "--ca-file", caBundle, "--record", record.string()});
  const auto end = std::chrono::steady_clock::now() + kServiceStartLimit;
  // Both files must exist, because clients load the CA bundle. The wait throws as soon as the
  // service exits or the time limit passes, and polls every 10 ms.
  while (!std::filesystem::exists(portFile) || !std::filesystem::exists(caBundle)) {
    if (!service->Running() || std::chrono::steady_clock::now() > end) {
      throw std::runtime_error("the loopback service did not tell its port within 20 s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  port = std::stoi(testing_support::ReadFile(portFile));
  endpoint = "https://127.0.0.1:" + std::to_string(port) + "/TokenService/TokenWS";
  // Set only after the CA file exists, so the program's service contexts trust the service's
  // certificate.
  environment.Set("CaBundlePath", caBundle);
}

// Rereads the whole file on each call and skips blank lines; a file that does not exist gives an
// empty list. Callers take the size before a run and read the requests past that index.
std::vector<nlohmann::json> RoundTripWorld::Requests() const {
  std::vector<nlohmann::json> requests;
  std::ifstream file(record);
  for (std::string line; std::getline(file, line);) {
    if (!line.empty()) requests.push_back(nlohmann::json::parse(line));
  }
  return requests;
}

bool ProgramRun(RoundTripWorld& world) {
  // A new context for every run, so each run pays for the context's set-up as one synchronisation
  // does.
  ws::ServiceContext context(world.endpoint, kTokenSerial);
  const ws::CallResult answer = context.Call(ws::Operation::GetTokenInfo, world.tokenInfo);
  // A refused call or a wrong record count fails the run, and the first refused status report ends
  // it.
  if (!answer.accepted() || answer.response->certificateInfos.size() != kCertificates) return false;
  for (int i = 0; i < kStatusReports; ++i) {
    if (!context.Call(ws::Operation::SetStatusInfo, world.statusReport).accepted()) return false;
  }
  return true;
}

std::vector<std::string> RecordedRunBytes(RoundTripWorld& world) {
  const std::size_t before = world.Requests().size();
  if (!ProgramRun(world)) throw std::runtime_error("the program's calls failed");
  const std::vector<nlohmann::json> requests = world.Requests();
  std::vector<std::string> calls;
  // Each new record becomes request line, header lines, blank line and body. Headers are stored as
  // name and value pairs.
  for (std::size_t i = before; i < requests.size(); ++i) {
    const nlohmann::json& sent = requests[i];
    std::string bytes = sent["method"].get<std::string>() + " " + sent["target"].get<std::string>() + " HTTP/1.1\r\n";
    for (const auto& header : sent["headers"]) {
      bytes += header[0].get<std::string>() + ": " + header[1].get<std::string>() + "\r\n";
    }
    calls.push_back(bytes + "\r\n" + sent["body"].get<std::string>());
  }
  // Exactly 1 + kStatusReports new records (3 with the shown constants) must appear; any other
  // count throws.
  if (calls.size() != 1 + kStatusReports) throw std::runtime_error("the service did not record the run's calls");
  return calls;
}

BareClient::BareClient(const RoundTripWorld& world)
    : m_port(world.port), m_tls(SSL_CTX_new(TLS_client_method()), SSL_CTX_free), m_session(nullptr, SSL_SESSION_free) {
  SSL_CTX_set_verify(m_tls.get(), SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_min_proto_version(m_tls.get(), TLS1_2_VERSION);
  SSL_CTX_load_verify_locations(m_tls.get(), world.caBundle.c_str(), nullptr);
}

// Connect, verify the server as the client does (chain and name), resume the session of the last
// exchange when there is one, send the bytes, read the answer to its end, and keep this connection's
// session for the next.
bool BareClient::Run(const std::vector<std::string>& calls) {
  for (const std::string& bytes : calls) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(m_port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int noDelay = 1;  // as the runtime sets it
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    // A failed connect is carried in ok, so the SSL object is still made and freed along the one
    // clean-up path below.
    bool ok = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    SSL* ssl = SSL_new(m_tls.get());
    SSL_set_fd(ssl, socket);
    // Checks the certificate's name against the loopback address the endpoint uses.
    SSL_set1_host(ssl, "127.0.0.1");
    if (m_session) SSL_set_session(ssl, m_session.get());
    ok = ok && SSL_connect(ssl) == 1 && SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())) > 0;
    std::string answer;
    char buffer[16384];
    while (ok && !AnswerComplete(answer)) {
      const int count = SSL_read(ssl, buffer, sizeof buffer);
      ok = count > 0;
      if (ok) answer.append(buffer, static_cast<size_t>(count));
    }
    // Only a complete exchange is counted and kept. SSL_session_reused adds 0 or 1, and the newest
    // session replaces the stored one, so the next connection resumes this one.
    if (ok) {
      m_resumed += SSL_session_reused(ssl);
      m_session.reset(SSL_get1_session(ssl));
    }
    SSL_shutdown(ssl);
    SSL_free(ssl);
    ::close(socket);
    // Checked after the clean-up so the socket is closed on every path. The status line must begin
    // the answer.
    if (!ok || answer.rfind("HTTP/1.1 200", 0) != 0) return false;
  }
  return true;
}

// The request records, made once in a context of their own that lives as long as the client, and the
// service's namespace table.
struct BareSoapClient::Records {
  // The records live in their own SOAP context, built before m_context exists, and stay valid for
  // every Run.
  explicit Records(const RoundTripWorld& world)
      : context(ws::NewSoapContext()),
        tokenInfo(ws::ToRecord(context.get(), WithCommonPart(world.tokenInfo))),
        statusReport(ws::ToRecord(context.get(), WithCommonPart(world.statusReport))),
        tokenInfoAction(ws::SoapAction(kServiceNamespace, ws::Operation::GetTokenInfo)),
        statusReportAction(ws::SoapAction(kServiceNamespace, ws::Operation::SetStatusInfo)) {}

  ws::SoapContext context;
  ns1__tokenWSRequest* tokenInfo;
  ns1__tokenWSRequest* statusReport;
  std::string tokenInfoAction;
  std::string statusReportAction;
  // The null row ends the table. soap_set_namespaces uses this table, so it must live as long as
  // m_context does.
  Namespace namespaces[6] = {
      {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/*/soap-envelope", nullptr},
      {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/*/soap-encoding", nullptr},
      {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
      {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
      {"ns1", kServiceNamespace, nullptr, nullptr},
      {nullptr, nullptr, nullptr, nullptr}};
};

BareSoapClient::BareSoapClient(const RoundTripWorld& world)
    : m_endpoint(world.endpoint), m_records(std::make_unique<Records>(world)), m_context(soap_new()) {
  if (!m_context) throw std::runtime_error("no SOAP context");
  soap_set_namespaces(m_context, m_records->namespaces);
  // Builds the whole message in memory so it goes out with its length.
  soap_set_omode(m_context, SOAP_IO_STORE);
  if (soap_ssl_client_context(m_context, SOAP_SSL_DEFAULT | SOAP_TLSv1_2 | SOAP_TLSv1_3 | SOAP_SSL_NO_DEFAULT_CA_PATH,
                              nullptr, nullptr, world.caBundle.c_str(), nullptr, nullptr) != SOAP_OK) {
    // The destructor does not run when the constructor throws, so the context is freed here.
    soap_free(m_context);
    throw std::runtime_error("the bare SOAP client's TLS set-up failed");
  }
}

BareSoapClient::~BareSoapClient() {
  // Removes deserialised objects, then temporary data, then frees the context itself.
  soap_destroy(m_context);
  soap_end(m_context);
  soap_free(m_context);
}

bool BareSoapClient::Run() {
  const auto accepted = [](int result, const ns1__tokenWSResponse* answer) {
    return result == SOAP_OK && answer != nullptr && answer->responseCode == 0;
  };
  ns1__getTokenInfo tokenInfo;
  tokenInfo.tokenWSRequest = m_records->tokenInfo;
  ns1__getTokenInfoResponse tokenInfoAnswer;
  int result = soap_call___ns1__getTokenInfo(m_context, m_endpoint.c_str(), m_records->tokenInfoAction.c_str(),
                                             &tokenInfo, tokenInfoAnswer);
  // The answer's records are checked before soap_destroy and soap_end release them.
  bool ok = accepted(result, tokenInfoAnswer.return_) &&
            tokenInfoAnswer.return_->certificateInfos.size() == static_cast<std::size_t>(kCertificates);
  // Releases this call's data so memory does not build up from call to call. A failed getTokenInfo
  // skips every status report.
  soap_destroy(m_context);
  soap_end(m_context);
  for (int i = 0; ok && i < kStatusReports; ++i) {
    ns1__setStatusInfo report;
    report.tokenWSRequest = m_records->statusReport;
    ns1__setStatusInfoResponse reportAnswer;
    result = soap_call___ns1__setStatusInfo(m_context, m_endpoint.c_str(), m_records->statusReportAction.c_str(), &report,
                                            reportAnswer);
    ok = accepted(result, reportAnswer.return_);
    soap_destroy(m_context);
    soap_end(m_context);
  }
  return ok;
}

}  // namespace wsbench
