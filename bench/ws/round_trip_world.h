#pragma once

#include <openssl/ssl.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/support/spawned_program.h"
#include "tests/support/test_settings.h"
#include "ws/service_values.h"

// What the service benches share: the loopback service as a process of its own, one synchronisation's
// calls as the program makes them, and a bare TLS client that sends the same bytes.
//
// The program's pattern, one run: a new service context (as every synchronisation and page action
// makes one), then getTokenInfo with ten certificate records and two setStatusInfo reports. The floor,
// one run: a bare OpenSSL connect, send the same request bytes, read the answer, for each of the three
// calls, with one client TLS context for the whole process that resumes the session of its last
// connection. That floor parses no XML: it sends the bytes the program's run sent and reads the
// answer's bytes to their end. The bare SOAP client does the exchange's XML work too: the same runtime
// as the program's, with nothing of the program's around it.
struct soap;

namespace wsbench {

inline constexpr int kCertificates = 10;
inline constexpr int kStatusReports = 2;  // the setStatusInfo calls after the getTokenInfo of one run

// The loopback service as a process of its own, with the bench's settings, its CA trusted: getTokenInfo
// answers with ten certificate records, setStatusInfo is accepted.
struct RoundTripWorld {
  RoundTripWorld();

  // The service's record of the requests so far, one JSON object a request.
  std::vector<nlohmann::json> Requests() const;

  testing_support::TestEnvironment environment;
  std::string caBundle;
  std::filesystem::path record;
  std::unique_ptr<SpawnedProgram> service;
  int port = 0;
  std::string endpoint;
  const ws::TokenWsRequest tokenInfo;
  const ws::TokenWsRequest statusReport;
};

// One synchronisation's calls as the program makes them: a new context, then its calls in turn.
bool ProgramRun(RoundTripWorld& world);

// The bytes of each call as the program sends them, head and body, taken from one program run.
std::vector<std::string> RecordedRunBytes(RoundTripWorld& world);

// The bare TLS client: one TLS context for the process, verifying the service as the program does, and
// the session of its last connection kept for the next.
class BareClient {
 public:
  explicit BareClient(const RoundTripWorld& world);

  // One run: each call's bytes sent on a connection of its own and its answer read to its end; false
  // when an exchange failed.
  bool Run(const std::vector<std::string>& calls);
  // Of the connections so far, how many resumed a session.
  int resumed() const { return m_resumed; }

 private:
  using ContextPtr = std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>;
  using SessionPtr = std::unique_ptr<SSL_SESSION, decltype(&SSL_SESSION_free)>;

  int m_port;
  ContextPtr m_tls;
  SessionPtr m_session;
  int m_resumed = 0;
};

// A bare client of the service's runtime doing the same exchange: one SOAP context for the process, on a
// TLS client set up by the runtime itself once (the server's chain and name verified, TLS 1.2 or later,
// the session of the context's last connection resumed), the request put together once in memory and
// sent with its length (as the program sends it), each call made through the generated client stub on
// the request records made once, its answer read into the generated records and looked at (the answer
// code, the records' count), and the call's data ended. Nothing of the program's: no service context
// per synchronisation, no settings read, no value copies, no connection opener of its own.
class BareSoapClient {
 public:
  explicit BareSoapClient(const RoundTripWorld& world);
  ~BareSoapClient();
  BareSoapClient(const BareSoapClient&) = delete;
  BareSoapClient& operator=(const BareSoapClient&) = delete;

  // One run: getTokenInfo, then the status reports; false when a call failed.
  bool Run();

 private:
  struct Records;

  std::string m_endpoint;
  std::unique_ptr<Records> m_records;
  soap* m_context;
};

}  // namespace wsbench
