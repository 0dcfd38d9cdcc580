/*
 * Shared helpers for the ws tests. They provide a process-wide loopback service and a fixture that
 * points each test's environment at it and collects refusal messages. They also compute the
 * expected authentication code, build a CSR, pick elements out of XML and build SOAP envelopes for
 * canned answers.
 */
#include "tests/ws/service_fixture.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdio>

#include "core/base64.h"
#include "platform/text_convert.h"
#include "tests/support/temp_dir.h"
#include "ws/refusal_notice.h"

namespace wstest {

// One service is created on first use and kept for the whole test process, and the fixture
// constructor resets it before each test.
testsvc::LoopbackService& ServiceTest::SharedService() {
  static testsvc::LoopbackService service(testsvc::LoopbackService::Options{kServiceNamespace});
  return service;
}

ServiceTest::ServiceTest() {
  m_service.Reset();
  m_environment.Set("ServiceNamespace", kServiceNamespace);
  // The service's CA certificate is written to a file in the environment's directory, and that
  // path is published as CaBundlePath.
  const auto caBundle = m_environment.dir() / "service-ca.pem";
  testing_support::WriteFile(caBundle, m_service.caCertificatePem());
  m_environment.Set("CaBundlePath", caBundle.string());
  // Refusal messages are collected in m_refusals. The destructor clears the handler because this
  // lambda holds this.
  ws::SetRefusalHandler([this](const std::wstring& message) { m_refusals.push_back(message); });
}

ServiceTest::~ServiceTest() { ws::SetRefusalHandler({}); }

std::unique_ptr<ws::ServiceContext> ServiceTest::NewContext(const std::string& endpoint) const {
  // An empty endpoint means the shared service's own endpoint, and every context uses
  // kTokenSerial.
  return std::make_unique<ws::ServiceContext>(endpoint.empty() ? m_service.endpoint() : endpoint, kTokenSerial);
}

ws::CallResult ServiceTest::CallOnce(ws::Operation operation, const ws::TokenWsRequest& request) const {
  // Each call gets a new context.
  return NewContext()->Call(operation, request);
}

ws::CallResult ServiceTest::CallAnsweredWith(const std::string& body, ws::Operation operation) {
  // The raw body is queued for the operation before the call that will receive it.
  m_service.Enqueue(operation, testsvc::Answer::Body(body));
  return CallOnce(operation);
}

std::string ExpectedAuthenticationCode() {
  // The code is the MD5 digest of the token serial in UTF-8, followed by the test account label
  // and secret. It is written as uppercase hex, two digits per byte.
  const std::string text = WideToUtf8(kTokenSerial) + testing_support::kTestAccountLabel +
                           testing_support::kTestServiceSecret;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  std::string hex;
  char digits[3];
  for (unsigned int i = 0; i < length; ++i) {
    // digits holds two hex digits plus the terminating NUL.
    std::snprintf(digits, sizeof digits, "%02X", digest[i]);
    hex += digits;
  }
  return hex;
}

std::wstring MakeCsr(EVP_PKEY* key) {
  ossl::X509ReqPtr request(X509_REQ_new());
  const auto name = testpki::MakeName({{"CN", "Nguyễn Văn A"}, {"C", "VN"}});
  X509_REQ_set_subject_name(request.get(), name.get());
  X509_REQ_set_pubkey(request.get(), key);
  // The request is signed with SHA-1, DER encoded, and returned as standard base64 in a wide
  // string.
  X509_REQ_sign(request.get(), key, EVP_sha1());
  unsigned char* der = nullptr;
  // With der null, i2d_X509_REQ allocates the buffer, and OPENSSL_free releases it below.
  const int length = i2d_X509_REQ(request.get(), &der);
  const std::string base64 = Base64EncodeStd(der, static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return Utf8ToWide(base64);
}

// Lists the direct children of the first <parent> tag, matched exactly, so a parent with
// attributes is not found. For "<p><a>1</a><b/></p>", <a> is listed and raises depth to 1, </a>
// lowers it to 0, and <b/> is listed without its slash. </p> at depth 0 then ends the scan, giving
// {"a","b"}.
std::vector<std::string> ChildNames(const std::string& xml, const std::string& parent) {
  std::vector<std::string> names;
  std::size_t at = xml.find("<" + parent + ">");
  if (at == std::string::npos) return names;
  at += parent.size() + 2;
  int depth = 0;
  while (at < xml.size()) {
    const std::size_t open = xml.find('<', at);
    const std::size_t close = xml.find('>', open);
    if (open == std::string::npos || close == std::string::npos) break;
    const std::string tag = xml.substr(open + 1, close - open - 1);
    at = close + 1;
    if (tag.front() == '/') {
      if (depth-- == 0) break;
    } else if (tag.back() == '/') {
      if (depth == 0) names.push_back(tag.substr(0, tag.size() - 1));
    } else {
      if (depth++ == 0) names.push_back(tag);
    }
  }
  return names;
}

// Returns the text between the first <name> and the following </name>. It gives "(absent)" when no
// such opening tag exists, so a self-closed element counts as absent. A missing closing tag gives
// the rest of the string.
std::string ElementText(const std::string& xml, const std::string& name) {
  const std::size_t start = xml.find("<" + name + ">");
  if (start == std::string::npos) return "(absent)";
  const std::size_t from = start + name.size() + 2;
  return xml.substr(from, xml.find("</" + name + ">", from) - from);
}

// header goes between the Envelope start tag and Body, so a SOAP Header can be added to an answer.
std::string Envelope(const std::string& bodyContent, const std::string& header) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                     "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                     "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:ns1=\"") +
         kServiceNamespace + "\">" + header + "<SOAP-ENV:Body>" + bodyContent + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

std::string ReturnEnvelope(const std::string& returnContent) {
  return Envelope("<ns1:getTokenInfoResponse><return>" + returnContent + "</return></ns1:getTokenInfoResponse>");
}

}  // namespace wstest
