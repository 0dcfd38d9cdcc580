/*
 * Builds a test HTTPS server from a fresh 2048-bit RSA key and a certificate for it issued by the
 * test CA. A testsvc::TlsServer hands each parsed request to the test's responder.
 */
#include "tests/platform/raw_https_server.h"

namespace testing_support {

RawHttpsServer::RawHttpsServer(const testpki::TestCa& ca, Responder responder, std::vector<std::string> dnsNames,
                               std::vector<std::string> ipAddresses)
    : m_key(testpki::MakeRsaKey(2048)),
      m_certificate(ca.IssueServer(m_key.get(), std::move(dnsNames), std::move(ipAddresses))) {
  m_server =
      std::make_unique<testsvc::TlsServer>(m_key.get(), std::vector<X509*>{m_certificate.get()},
                                           [responder = std::move(responder)](testsvc::TlsConnection& connection) {
                                             // A connection whose request does not parse gets no
                                             // call to the responder, so nothing is written to it
                                             // here.
                                             if (const auto request = testsvc::ReadHttpRequest(connection))
                                               responder(connection, *request);
                                           });
}

std::string RawHttpsServer::baseUrl() const { return "https://127.0.0.1:" + std::to_string(port()) + "/"; }

}  // namespace testing_support
