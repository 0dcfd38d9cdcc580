// The TLS client: who is trusted, host names, and set-ups that fail before anything is sent.
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/ws/service_fixture.h"

namespace wstest {
namespace {

class TlsTest : public ServiceTest {
 protected:
  // The call fails with the code and the service sees no request byte.
  void ExpectNothingReachesTheService(const std::string& endpoint, int error, bool connects) {
    const testsvc::ConnectionStats before = m_service.stats();
    EXPECT_EQ(NewContext(endpoint)->Call(ws::Operation::GetTokenInfo, {}).error, error);
    const testsvc::ConnectionStats after = m_service.stats();
    EXPECT_EQ(after.bytesReceived, before.bytesReceived);
    EXPECT_EQ(after.accepted - before.accepted, connects ? 1 : 0);
    EXPECT_TRUE(m_service.requests().empty());
  }
};

TEST_F(TlsTest, UntrustedCertificateAuthority) {
  const testpki::TestCa stranger("Stranger CA");
  const auto bundle = m_environment.dir() / "stranger.pem";
  testing_support::WriteFile(bundle, testpki::ToPem(stranger.certificate()));
  m_environment.Set("CaBundlePath", bundle.string());
  ExpectNothingReachesTheService(m_service.endpoint(), 30, true);
}

TEST_F(TlsTest, SystemRootsDoNotTrustTheTestCa) {
  m_environment.Remove("CaBundlePath");
  ExpectNothingReachesTheService(m_service.endpoint(), 30, true);
}

TEST_F(TlsTest, WrongHostName) {
  testsvc::LoopbackService::Options options;
  options.serviceNamespace = kServiceNamespace;
  options.serverDnsNames = {"service.example"};
  options.serverIpAddresses = {};
  testsvc::LoopbackService misnamed(options);
  const auto bundle = m_environment.dir() / "misnamed-ca.pem";
  testing_support::WriteFile(bundle, misnamed.caCertificatePem());
  m_environment.Set("CaBundlePath", bundle.string());
  EXPECT_EQ(NewContext(misnamed.endpoint())->Call(ws::Operation::GetTokenInfo, {}).error, 30);
  EXPECT_EQ(misnamed.stats().bytesReceived, 0);
  EXPECT_EQ(misnamed.stats().accepted, 1);
  EXPECT_TRUE(misnamed.requests().empty());
}

TEST_F(TlsTest, FailedSetUpSendsNothing) {
  m_environment.Set("CaBundlePath", (m_environment.dir() / "missing.pem").string());
  const auto context = NewContext();
  EXPECT_EQ(context->setupError(), 30);
  ExpectNothingReachesTheService(m_service.endpoint(), 30, false);
}

TEST_F(TlsTest, PlainHttpEndpointIsRefused) {
  std::string plain = m_service.endpoint();
  plain.replace(0, 5, "http");
  ExpectNothingReachesTheService(plain, 30, false);
}

TEST_F(TlsTest, MissingServiceNamespaceSendsNothing) {
  m_environment.Remove("ServiceNamespace");
  ExpectNothingReachesTheService(m_service.endpoint(), 9, false);
}

}  // namespace
}  // namespace wstest
