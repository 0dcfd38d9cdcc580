// One getTokenInfo round trip with ten certificate records over loopback TLS against the test service,
// beside a bare OpenSSL connect-send-receive of the same request bytes to the same service. Both keep
// the TLS session of their last connection and resume it on the next, as the client's runtime does, so
// that the floor pays for the same handshakes. The run fails (exit status 1) when the client's time
// exceeds 1.2 times that floor.
#include <cstdio>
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

#include "bench/support/bound_check.h"
#include "testbed/service/loopback_service.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_settings.h"
#include "ws/service_context.h"

namespace {

constexpr char kServiceNamespace[] = "http://tokenws.bench.zel/";
constexpr wchar_t kTokenSerial[] = L"ZT01A2B3C4D5E6F7";
constexpr double kAllowedRatio = 1.2;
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

using SessionPtr = std::unique_ptr<SSL_SESSION, decltype(&SSL_SESSION_free)>;

// Connect, verify the server as the client does, resume the session of the last exchange when there is
// one, send the bytes, read the answer to its end, and keep this connection's session for the next.
bool BareExchange(SSL_CTX* tls, int port, const std::string& bytes, SessionPtr& session, std::string& answer,
                  int& resumed) {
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
  answer.clear();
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

void BareTlsRoundTrip(benchmark::State& state) {
  Bench& bench = Shared();
  const std::string bytes = bench.RecordedRequestBytes();
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> tls(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
  SSL_CTX_set_verify(tls.get(), SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_options(tls.get(), SSL_OP_NO_TICKET);  // as the runtime's client context: no session tickets
  SSL_CTX_load_verify_locations(tls.get(), bench.caBundle.c_str(), nullptr);
  SessionPtr session(nullptr, SSL_SESSION_free);
  std::string answer;
  int resumed = 0;
  for (auto _ : state) {
    if (!BareExchange(tls.get(), bench.service.port(), bytes, session, answer, resumed)) {
      state.SkipWithError("the exchange failed");
      break;
    }
    benchmark::DoNotOptimize(answer);
  }
  // The share of connections that resumed: near 1 shows the floor follows the client's policy.
  state.counters["resumed"] = benchmark::Counter(resumed, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BareTlsRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(GsoapRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const double margin = bench::TakeNoiseMargin(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto bare = reporter.TimeOf("BareTlsRoundTrip/real_time");
  const auto client = reporter.TimeOf("GsoapRoundTrip/real_time");
  if (reporter.failed() || !bare || !client || *bare <= 0) {
    std::printf("FAILED: both benchmarks must run without error\n");
    return 1;
  }
  return bench::CheckRatio("client / bare TLS, both resuming", *client / *bare, kAllowedRatio, margin) ? 0 : 1;
}
