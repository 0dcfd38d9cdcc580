// The TLS client: who is trusted, host names, set-ups that fail before anything is sent, and the
// sessions that the run's contexts resume.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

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

// Every context of the run goes through one TLS client: after the run's first connection to a service,
// every call resumes its session, the first call of a new context (the next synchronisation, the next
// page action) too.
TEST_F(TlsTest, ContextsOfTheRunResumeTheSessionOfTheLastConnection) {
  testsvc::LoopbackService service(testsvc::LoopbackService::Options{kServiceNamespace});  // not reached yet
  const auto bundle = m_environment.dir() / "own-service-ca.pem";
  testing_support::WriteFile(bundle, service.caCertificatePem());
  m_environment.Set("CaBundlePath", bundle.string());
  constexpr int kActions = 3;
  constexpr int kCallsPerAction = 2;
  for (int action = 0; action < kActions; ++action) {
    const auto context = NewContext(service.endpoint());
    for (int call = 0; call < kCallsPerAction; ++call) {
      EXPECT_TRUE(context->Call(ws::Operation::SetStatusInfo, {}).accepted()) << action << "/" << call;
    }
  }
  const std::vector<testsvc::RecordedRequest> received = service.requests();
  ASSERT_EQ(received.size(), static_cast<std::size_t>(kActions * kCallsPerAction));
  EXPECT_FALSE(received[0].tlsResumed);
  for (std::size_t i = 1; i < received.size(); ++i) EXPECT_TRUE(received[i].tlsResumed) << "call " << i;
  EXPECT_EQ(service.stats().handshakesResumed, kActions * kCallsPerAction - 1);
}

// Contexts on several threads at once share the client; each call is answered and later ones resume.
TEST_F(TlsTest, ContextsOnSeveralThreadsShareTheClient) {
  ASSERT_TRUE(CallOnce(ws::Operation::SetStatusInfo).accepted());
  constexpr int kThreads = 4;
  constexpr int kCalls = 3;
  std::vector<int> accepted(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t, &accepted] {
      const auto context = NewContext();
      for (int call = 0; call < kCalls; ++call) accepted[t] += context->Call(ws::Operation::SetStatusInfo, {}).accepted();
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(accepted[t], kCalls) << "thread " << t;
  const std::vector<testsvc::RecordedRequest> received = m_service.requests();
  ASSERT_EQ(received.size(), static_cast<std::size_t>(1 + kThreads * kCalls));
  for (std::size_t i = 1; i < received.size(); ++i) EXPECT_TRUE(received[i].tlsResumed) << "call " << i;
}

// A session kept from an earlier connection never stands in for the trust anchors as they are now: a
// changed CaBundlePath setting, or a changed file behind it, is checked on the next connection.
TEST_F(TlsTest, AKeptSessionDoesNotPassAChangeOfTheTrustAnchors) {
  const testpki::TestCa stranger("Stranger CA");
  const struct {
    const char* name;
    bool sameFile;
  } cases[] = {{"another file", false}, {"the same file changed", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto trusted = m_environment.dir() / (std::string("trusted-") + (c.sameFile ? "same" : "other") + ".pem");
    testing_support::WriteFile(trusted, m_service.caCertificatePem());
    m_environment.Set("CaBundlePath", trusted.string());
    ASSERT_TRUE(CallOnce(ws::Operation::SetStatusInfo).accepted());
    ASSERT_TRUE(CallOnce(ws::Operation::SetStatusInfo).accepted());  // the session is kept now
    m_service.Reset();

    const auto changed = c.sameFile ? trusted : m_environment.dir() / "stranger.pem";
    const auto before = std::filesystem::last_write_time(trusted);
    testing_support::WriteFile(changed, testpki::ToPem(stranger.certificate()));
    if (c.sameFile) std::filesystem::last_write_time(changed, before + std::chrono::seconds(1));  // an edit later on
    m_environment.Set("CaBundlePath", changed.string());
    ExpectNothingReachesTheService(m_service.endpoint(), 30, true);
  }
}

}  // namespace
}  // namespace wstest
