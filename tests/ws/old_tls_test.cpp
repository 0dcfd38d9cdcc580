// The service client under a system policy that still allows TLS 1.0 and 1.1: it speaks TLS 1.2 or
// later all the same. The policy is OpenSSL's configuration file, read once per process, so this
// program sets it before anything else runs.
#include <cstdlib>
#include <memory>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include "platform/unique_fd.h"
#include "tests/support/condition_wait.h"
#include "tests/support/temp_dir.h"
#include "tests/ws/service_fixture.h"

namespace wstest {
namespace {

// The protocol a plain OpenSSL client, under the process's policy, agrees with the server on;
// empty when the handshake fails.
std::string HandshakeVersion(int port) {
  const UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (!socket.valid() || ::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    return {};
  }
  const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
  const std::unique_ptr<SSL, decltype(&SSL_free)> ssl(context ? SSL_new(context.get()) : nullptr, SSL_free);
  if (!ssl || SSL_set_fd(ssl.get(), socket.get()) != 1 || SSL_connect(ssl.get()) != 1) return {};
  const std::string version = SSL_get_version(ssl.get());
  SSL_shutdown(ssl.get());
  return version;
}

class OldTlsTest : public ServiceTest {
 protected:
  static testsvc::LoopbackService::Options OldServerOptions() {
    testsvc::LoopbackService::Options options;
    options.serviceNamespace = kServiceNamespace;
    options.highestTlsVersion = TLS1_1_VERSION;
    return options;
  }

  OldTlsTest() {
    const auto bundle = m_environment.dir() / "old-server-ca.pem";
    testing_support::WriteFile(bundle, m_oldServer.caCertificatePem());
    m_environment.Set("CaBundlePath", bundle.string());
  }

  testsvc::LoopbackService m_oldServer{OldServerOptions()};
};

TEST_F(OldTlsTest, ServerOfferingOnlyTls11GetsNoRequest) {
  // The policy lets an ordinary client through, so the refusal below is the service client's own.
  ASSERT_EQ(HandshakeVersion(m_oldServer.port()), "TLSv1.1");
  const testsvc::ConnectionStats before = m_oldServer.stats();

  EXPECT_EQ(NewContext(m_oldServer.endpoint())->Call(ws::Operation::GetTokenInfo, {}).error, 30);
  // The server's thread counts the failed handshake on its own time, possibly after the client gave up.
  EXPECT_TRUE(testing_support::WaitUntil(
      [&] { return m_oldServer.stats().handshakesFailed != before.handshakesFailed; }))
      << "the server counted no failed handshake";
  const testsvc::ConnectionStats after = m_oldServer.stats();
  EXPECT_EQ(after.accepted - before.accepted, 1);
  EXPECT_EQ(after.handshakesFailed - before.handshakesFailed, 1);
  EXPECT_EQ(after.bytesReceived, before.bytesReceived);
  EXPECT_TRUE(m_oldServer.requests().empty());
}

}  // namespace
}  // namespace wstest

int main(int argc, char** argv) {
  setenv("OPENSSL_CONF", KW_RELAXED_OPENSSL_CONF, 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
