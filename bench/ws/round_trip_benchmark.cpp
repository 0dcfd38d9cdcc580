// One getTokenInfo round trip with ten certificate records over loopback TLS against the test service,
// beside a bare OpenSSL connect-send-receive of the same request bytes to the same service. The run
// fails (exit status 1) when the client's time exceeds 1.3 times that floor.
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "testbed/service/loopback_service.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_settings.h"
#include "ws/service_context.h"

namespace {

constexpr char kServiceNamespace[] = "http://tokenws.bench.zel/";
constexpr wchar_t kTokenSerial[] = L"ZT01A2B3C4D5E6F7";
constexpr double kAllowedRatio = 1.3;
constexpr int kCertificates = 10;

// The settings, the service and the request that both benchmarks share.
struct Bench {
  Bench() {
    environment.Set("ServiceNamespace", kServiceNamespace);
    caBundle = (environment.dir() / "service-ca.pem").string();
    testing_support::WriteFile(caBundle, service.caCertificatePem());
    environment.Set("CaBundlePath", caBundle);
    ws::TokenWsResponse answer;
    for (int i = 0; i < kCertificates; ++i) {
      ws::CertificateRequest record;
      record.serialNumber = L"5a00" + std::to_wstring(1000 + i);
      record.subjectDn = L"CN=Nguy\u1EC5n V\u0103n A " + std::to_wstring(i) + L", O=ZEL, ST=H\u00E0 N\u1ED9i, C=VN";
      record.thumbprint = L"0123456789ABCDEF0123456789ABCDEF0123" + std::to_wstring(1000 + i);
      request.certificateRequests.push_back(record);
      ws::CertificateInfo info;
      info.serialNumber = record.serialNumber;
      info.thumbprint = record.thumbprint;
      info.certType = L"PERSONAL";
      answer.certificateInfos.push_back(info);
    }
    service.SetDefault(ws::Operation::GetTokenInfo, testsvc::Answer::Accepted(answer));
  }

  // The request exactly as the client sends it, head and body, taken from one real call.
  std::string RecordedRequestBytes() {
    ws::ServiceContext context(service.endpoint(), kTokenSerial);
    if (!context.Call(ws::Operation::GetTokenInfo, request).accepted()) throw std::runtime_error("no answer");
    const testsvc::RecordedRequest sent = service.requests().back();
    std::string bytes = sent.method + " " + sent.target + " HTTP/1.1\r\n";
    for (const auto& [name, value] : sent.headers) bytes += name + ": " + value + "\r\n";
    return bytes + "\r\n" + sent.body;
  }

  testing_support::TestEnvironment environment;
  std::string caBundle;
  testsvc::LoopbackService service{testsvc::LoopbackService::Options{kServiceNamespace}};
  ws::TokenWsRequest request;
};

Bench& Shared() {
  static Bench bench;
  return bench;
}

void GsoapRoundTrip(benchmark::State& state) {
  Bench& bench = Shared();
  ws::ServiceContext context(bench.service.endpoint(), kTokenSerial);
  for (auto _ : state) {
    const ws::CallResult result = context.Call(ws::Operation::GetTokenInfo, bench.request);
    if (!result.accepted() || result.response->certificateInfos.size() != kCertificates) {
      state.SkipWithError("the call failed");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
}

// An HTTP answer whose head and Content-Length bytes of body have arrived.
bool AnswerComplete(const std::string& answer) {
  const std::size_t headEnd = answer.find("\r\n\r\n");
  const std::size_t field = answer.find("Content-Length: ");
  if (headEnd == std::string::npos || field == std::string::npos || field > headEnd) return false;
  return answer.size() >= headEnd + 4 + std::stoul(answer.substr(field + 16));
}

// Connect, verify the server as the client does, send the bytes, read the answer to its end.
bool BareExchange(SSL_CTX* tls, int port, const std::string& bytes, std::string& answer) {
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
  ok = ok && SSL_connect(ssl) == 1 && SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())) > 0;
  answer.clear();
  char buffer[16384];
  while (ok && !AnswerComplete(answer)) {
    const int count = SSL_read(ssl, buffer, sizeof buffer);
    ok = count > 0;
    if (ok) answer.append(buffer, static_cast<size_t>(count));
  }
  SSL_shutdown(ssl);
  SSL_free(ssl);
  ::close(socket);
  return ok && answer.rfind("HTTP/1.1 200", 0) == 0;
}

void BareTlsRoundTrip(benchmark::State& state) {
  Bench& bench = Shared();
  const std::string bytes = bench.RecordedRequestBytes();
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> tls(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
  SSL_CTX_set_verify(tls.get(), SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_options(tls.get(), SSL_OP_NO_TICKET);  // as the runtime's client context: no session tickets
  SSL_CTX_load_verify_locations(tls.get(), bench.caBundle.c_str(), nullptr);
  std::string answer;
  for (auto _ : state) {
    if (!BareExchange(tls.get(), bench.service.port(), bytes, answer)) {
      state.SkipWithError("the exchange failed");
      break;
    }
    benchmark::DoNotOptimize(answer);
  }
}

BENCHMARK(BareTlsRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(GsoapRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Keeps each benchmark's time per iteration (the median when repeated) beside the console output.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) failed = true;
      const bool aggregate = run.run_type == Run::RT_Aggregate;
      if (!aggregate || run.aggregate_name == "median") times[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }

  std::map<std::string, double> times;
  bool failed = false;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto bare = reporter.times.find("BareTlsRoundTrip");
  const auto client = reporter.times.find("GsoapRoundTrip");
  if (reporter.failed || bare == reporter.times.end() || client == reporter.times.end() || bare->second <= 0) {
    std::printf("FAILED: both benchmarks must run without error\n");
    return 1;
  }
  const double ratio = client->second / bare->second;
  std::printf("client / bare TLS = %.3f (bound %.1f)\n", ratio, kAllowedRatio);
  if (ratio > kAllowedRatio) {
    std::printf("FAILED: the client's round trip exceeds %.1f times the bare TLS exchange\n", kAllowedRatio);
    return 1;
  }
  return 0;
}
