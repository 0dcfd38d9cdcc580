// The service calls of one synchronisation as the program makes them, beside a bare TLS exchange of the
// same pattern, against the loopback service running as a process of its own.
//
// The program's pattern, one run: a new service context (as every synchronisation and page action
// makes one), then getTokenInfo with ten certificate records and two setStatusInfo reports. The floor,
// one run: a bare OpenSSL connect, send the same request bytes, read the answer, for each of the three
// calls, with one client TLS context for the whole process that resumes the session of its last
// connection. The runs of both sides interleave and repeat; the spread of the repetitions' ratios is
// printed beside the goal (1.2), a figure of the clock (the instruction check judges the work), with the
// share of the program's calls that resumed a TLS session, as the service saw them. It fails only when
// a call fails.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench/support/bound_check.h"
#include "bench/support/spawned_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_settings.h"
#include "ws/service_context.h"

namespace {

constexpr char kServiceNamespace[] = "http://tokenws.bench.zel/";
constexpr wchar_t kTokenSerial[] = L"ZT01A2B3C4D5E6F7";
constexpr char kGoal[] = "1.2";
constexpr int kCertificates = 10;
constexpr int kStatusReports = 2;  // the setStatusInfo calls after the getTokenInfo of one run
constexpr std::chrono::seconds kServiceStartLimit{20};

// getTokenInfo answers with ten certificate records; setStatusInfo is accepted.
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

ws::TokenWsRequest StatusReport() {
  ws::TokenWsRequest request;
  ws::CertificateRequest record;
  record.requestId = 1001;
  record.type = L"RENEWAL";
  request.certificateRequests.push_back(record);
  return request;
}

// The loopback service as a process of its own, with the bench's settings, its CA trusted.
struct Bench {
  Bench() {
    environment.Set("ServiceNamespace", kServiceNamespace);
    const std::filesystem::path scenario = environment.dir() / "scenario.json";
    testing_support::WriteFile(scenario, Scenario().dump());
    const std::filesystem::path portFile = environment.dir() / "port";
    caBundle = (environment.dir() / "service-ca.pem").string();
    record = environment.dir() / "requests.jsonl";
    service = std::make_unique<SpawnedProgram>(std::vector<std::string>{
        KW_TEST_SERVICE_PATH, "--scenario", scenario.string(), "--namespace", kServiceNamespace, "--port-file",
        portFile.string(), "--ca-file", caBundle, "--record", record.string()});
    const auto end = std::chrono::steady_clock::now() + kServiceStartLimit;
    while (!std::filesystem::exists(portFile) || !std::filesystem::exists(caBundle)) {
      if (!service->Running() || std::chrono::steady_clock::now() > end) {
        throw std::runtime_error("the loopback service did not tell its port within 20 s");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    port = std::stoi(testing_support::ReadFile(portFile));
    endpoint = "https://127.0.0.1:" + std::to_string(port) + "/TokenService/TokenWS";
    environment.Set("CaBundlePath", caBundle);
  }

  // The service's record of the requests so far, one JSON object a request.
  std::vector<nlohmann::json> Requests() const {
    std::vector<nlohmann::json> requests;
    std::ifstream file(record);
    for (std::string line; std::getline(file, line);) {
      if (!line.empty()) requests.push_back(nlohmann::json::parse(line));
    }
    return requests;
  }

  testing_support::TestEnvironment environment;
  std::string caBundle;
  std::filesystem::path record;
  std::unique_ptr<SpawnedProgram> service;
  int port = 0;
  std::string endpoint;
  const ws::TokenWsRequest tokenInfo = TokenInfoRequest();
  const ws::TokenWsRequest statusReport = StatusReport();
};

Bench& Shared() {
  static Bench bench;
  return bench;
}

// One synchronisation's calls as the program makes them: a new context, then its calls in turn.
bool ProgramRun(Bench& bench) {
  ws::ServiceContext context(bench.endpoint, kTokenSerial);
  const ws::CallResult answer = context.Call(ws::Operation::GetTokenInfo, bench.tokenInfo);
  if (!answer.accepted() || answer.response->certificateInfos.size() != kCertificates) return false;
  for (int i = 0; i < kStatusReports; ++i) {
    if (!context.Call(ws::Operation::SetStatusInfo, bench.statusReport).accepted()) return false;
  }
  return true;
}

void ProgramPattern(benchmark::State& state) {
  Bench& bench = Shared();
  for (auto _ : state) {
    if (!ProgramRun(bench)) {
      state.SkipWithError("a call failed");
      break;
    }
  }
}

// The bytes of each call as the program sends them, head and body, taken from one program run.
std::vector<std::string> RecordedRunBytes(Bench& bench) {
  const std::size_t before = bench.Requests().size();
  if (!ProgramRun(bench)) throw std::runtime_error("the program's calls failed");
  const std::vector<nlohmann::json> requests = bench.Requests();
  std::vector<std::string> calls;
  for (std::size_t i = before; i < requests.size(); ++i) {
    const nlohmann::json& sent = requests[i];
    std::string bytes = sent["method"].get<std::string>() + " " + sent["target"].get<std::string>() + " HTTP/1.1\r\n";
    for (const auto& header : sent["headers"]) {
      bytes += header[0].get<std::string>() + ": " + header[1].get<std::string>() + "\r\n";
    }
    calls.push_back(bytes + "\r\n" + sent["body"].get<std::string>());
  }
  if (calls.size() != 1 + kStatusReports) throw std::runtime_error("the service did not record the run's calls");
  return calls;
}

// An HTTP answer whose head and Content-Length bytes of body have arrived.
bool AnswerComplete(const std::string& answer) {
  const std::size_t headEnd = answer.find("\r\n\r\n");
  const std::size_t field = answer.find("Content-Length: ");
  if (headEnd == std::string::npos || field == std::string::npos || field > headEnd) return false;
  return answer.size() >= headEnd + 4 + std::stoul(answer.substr(field + 16));
}

using SessionPtr = std::unique_ptr<SSL_SESSION, decltype(&SSL_SESSION_free)>;

// Connect, verify the server as the client does (chain and name), resume the session of the last
// exchange when there is one, send the bytes, read the answer to its end, and keep this connection's
// session for the next.
bool BareExchange(SSL_CTX* tls, int port, const std::string& bytes, SessionPtr& session, int& resumed) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int noDelay = 1;  // as the runtime sets it
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  bool ok = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  SSL* ssl = SSL_new(tls);
  SSL_set_fd(ssl, socket);
  SSL_set1_host(ssl, "127.0.0.1");
  if (session) SSL_set_session(ssl, session.get());
  ok = ok && SSL_connect(ssl) == 1 && SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())) > 0;
  std::string answer;
  char buffer[16384];
  while (ok && !AnswerComplete(answer)) {
    const int count = SSL_read(ssl, buffer, sizeof buffer);
    ok = count > 0;
    if (ok) answer.append(buffer, static_cast<size_t>(count));
  }
  if (ok) {
    resumed += SSL_session_reused(ssl);
    session.reset(SSL_get1_session(ssl));
  }
  SSL_shutdown(ssl);
  SSL_free(ssl);
  ::close(socket);
  return ok && answer.rfind("HTTP/1.1 200", 0) == 0;
}

void BarePattern(benchmark::State& state) {
  Bench& bench = Shared();
  const std::vector<std::string> calls = RecordedRunBytes(bench);
  // One client context for the process, its last session kept from run to run.
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> tls(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
  SSL_CTX_set_verify(tls.get(), SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_min_proto_version(tls.get(), TLS1_2_VERSION);
  SSL_CTX_load_verify_locations(tls.get(), bench.caBundle.c_str(), nullptr);
  static SessionPtr session(nullptr, SSL_SESSION_free);
  int resumed = 0;
  for (auto _ : state) {
    for (const std::string& call : calls) {
      if (!BareExchange(tls.get(), bench.port, call, session, resumed)) {
        state.SkipWithError("an exchange failed");
        return;
      }
    }
  }
  // The share of connections that resumed: near 1 shows the floor resumes as the program should.
  state.counters["resumed"] = benchmark::Counter(static_cast<double>(resumed) / static_cast<double>(calls.size()),
                                                 benchmark::Counter::kAvgIterations);
}

BENCHMARK(BarePattern)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ProgramPattern)->Unit(benchmark::kMicrosecond)->UseRealTime();

// How many of the program's calls resumed a TLS session, as the service saw them, over runs of their
// own after the benchmarks (the floor's calls send the same bytes): the first of each run (a new
// context), and those after it.
void PrintProgramResumption(Bench& bench) {
  constexpr int kRuns = 20;
  const std::size_t before = bench.Requests().size();
  for (int run = 0; run < kRuns; ++run) {
    if (!ProgramRun(bench)) return;
  }
  const std::vector<nlohmann::json> requests = bench.Requests();
  int firstCalls = 0;
  int firstResumed = 0;
  int laterCalls = 0;
  int laterResumed = 0;
  for (std::size_t i = before; i < requests.size(); ++i) {
    const bool resumed = requests[i]["tlsResumed"].get<bool>();
    if (requests[i]["operation"] == "getTokenInfo") {
      ++firstCalls;
      firstResumed += resumed ? 1 : 0;
    } else {
      ++laterCalls;
      laterResumed += resumed ? 1 : 0;
    }
  }
  bench::Figure("of %d more runs of the program's calls, resumed TLS sessions as the service saw them: the first call "
                "of a run %d of %d, the later ones %d of %d",
                kRuns, firstResumed, firstCalls, laterResumed, laterCalls);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RecordingReporter reporter;
  try {
    Shared();
  } catch (const std::exception& error) {
    std::printf("FAILED: %s\n", error.what());
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto bare = reporter.TimeOf("BarePattern/real_time");
  const auto program = reporter.TimeOf("ProgramPattern/real_time");
  if (reporter.failed() || !bare || !program || *bare <= 0) {
    std::printf("FAILED: both benchmarks must run without error\n");
    return 1;
  }
  bench::Figure("load average %s; one run = getTokenInfo and %d setStatusInfo, medians: program %.0f us, bare TLS %.0f us",
                bench::LoadAverage().c_str(), kStatusReports, *program, *bare);
  PrintProgramResumption(Shared());
  // The repetitions ran in a random order of both benchmarks' together: pairing the nth of each pairs two
  // repetitions taken at random, which is what a round by turns does too.
  bench::RatioFigure("service calls, the program's / bare TLS of the same pattern, the nth repetition of each",
                     bench::PairRatios(reporter.RepetitionsOf("ProgramPattern/real_time"),
                                       reporter.RepetitionsOf("BarePattern/real_time")),
                     kGoal);
  return 0;
}
