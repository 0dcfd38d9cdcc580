#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testbed/pki/test_pki.h"
#include "testbed/service/http_message.h"
#include "testbed/service/tls_server.h"

namespace testing_support {

// An HTTPS server on 127.0.0.1 whose answers the test writes byte for byte, for what the loopback
// service never sends: bodies without Content-Length, redirects, answers that never come. Its server
// certificate is issued by the CA given (so one CA bundle trusts both) for the names given.
class RawHttpsServer {
 public:
  using Responder = std::function<void(testsvc::TlsConnection& connection, const testsvc::HttpRequest& request)>;

  RawHttpsServer(const testpki::TestCa& ca, Responder responder, std::vector<std::string> dnsNames = {"localhost"},
                 std::vector<std::string> ipAddresses = {"127.0.0.1"});

  std::string baseUrl() const;  // "https://127.0.0.1:<port>/"
  int port() const { return m_server->port(); }

 private:
  ossl::PKey m_key;
  ossl::X509Ptr m_certificate;
  std::unique_ptr<testsvc::TlsServer> m_server;
};

}  // namespace testing_support
