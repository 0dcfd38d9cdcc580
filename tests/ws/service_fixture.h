#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "testbed/service/loopback_service.h"
#include "tests/support/test_settings.h"
#include "ws/service_context.h"

namespace wstest {

inline constexpr char kServiceNamespace[] = "http://tokenws.test.zel/";
inline constexpr wchar_t kTokenSerial[] = L"ZT01A2B3C4D5E6F7";

// A test's own settings and loopback service, with the client set up to trust the service's CA, short
// time-outs and every refusal caught.
class ServiceTest : public ::testing::Test {
 protected:
  ServiceTest();
  ~ServiceTest() override;

  // A frame for the token serial against the service's endpoint (or the one given).
  std::unique_ptr<ws::ServiceContext> NewContext(const std::string& endpoint = {}) const;
  // One call on a fresh frame.
  ws::CallResult CallOnce(ws::Operation operation, const ws::TokenWsRequest& request = {}) const;
  // One call whose answer is the given HTTP body.
  ws::CallResult CallAnsweredWith(const std::string& body, ws::Operation operation = ws::Operation::GetTokenInfo);

  // One service for the whole test program (its keys take a while to make), reset for every test.
  static testsvc::LoopbackService& SharedService();

  testing_support::TestEnvironment m_environment;
  testsvc::LoopbackService& m_service = SharedService();
  std::vector<std::wstring> m_refusals;
};

// The request authentication code of the fixture's token serial, computed here from its rule: the
// upper-case hex MD5 of the serial, the account label and the secret.
std::string ExpectedAuthenticationCode();

// A PKCS#10 request signed with the key, as base64 DER.
std::wstring MakeCsr(EVP_PKEY* key);

// The names of the child elements of the first element named parent (no attributes, no blanks, as
// the runtime writes), in document order.
std::vector<std::string> ChildNames(const std::string& xml, const std::string& parent);

// The text between the first <name> and its </name>.
std::string ElementText(const std::string& xml, const std::string& name);

// A SOAP 1.1 envelope declaring ns1 around the given Body content.
std::string Envelope(const std::string& bodyContent, const std::string& header = {});
// An envelope whose Body holds getTokenInfoResponse with "return" holding the given members.
std::string ReturnEnvelope(const std::string& returnContent);

}  // namespace wstest
