// The loopback service itself: scenarios, the PIN transport form, certificates, files, the program.
#include <chrono>
#include <csignal>
#include <fstream>
#include <regex>

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/des3.h"
#include "platform/text_convert.h"
#include "testbed/service/pin_transport.h"
#include "tests/support/build_values.h"
#include "tests/support/condition_wait.h"
#include "tests/support/temp_dir.h"
#include "tests/ws/service_fixture.h"

// The process environment, handed unchanged to the spawned service program so the child sees the
// test's variables.
extern char** environ;

namespace wstest {
namespace {

using nlohmann::json;

// Adds to the service fixture an HTTPS GET that verifies the server against the environment's
// service-ca.pem, for the tests that fetch served files.
class LoopbackServiceTest : public ServiceTest {
 protected:
  // One GET's outcome: the HTTP status (left 0 when no response code was received), the body bytes
  // and the time the whole transfer took.
  struct Download {
    long status = 0;
    std::string body;
    std::chrono::milliseconds took{};
  };

  // Fetches url with a 10-second cap. A transport failure is recorded as a test failure, but the
  // result is still returned so the caller's status and body checks report what happened.
  Download Get(const std::string& url) {
    Download download;
    CURL* curl = curl_easy_init();
    const std::string caBundle = (m_environment.dir() / "service-ca.pem").string();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caBundle.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    // A captureless lambda turned into a plain function pointer by unary +, as the C callback slot
    // needs. It appends each chunk to the string given as WRITEDATA and reports every byte as
    // consumed, so curl keeps going.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* target) {
      static_cast<std::string*>(target)->append(data, size * count);
      return size * count;
    });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download.body);
    // Timing brackets only the transfer, so took covers connect, handshake and every pause between
    // chunks, which the slow-file check relies on.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
    download.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    // Asked after perform even when it failed, so a failed transfer shows status 0 instead of a
    // stale value.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &download.status);
    curl_easy_cleanup(curl);
    return download;
  }
};

// The PIN as the client gets it back: both layers deciphered with the shared key.
std::string DecipherServicePin(const std::wstring& field) {
  // Each layer is Base64 text of a ciphertext whose plaintext ends in pad bytes, the last one
  // giving the pad count from 1 to 8. It is deciphered in place, then cut by that count.
  Des3Schedule schedule;
  EXPECT_TRUE(Des3SetSharedKey(schedule));
  const auto layer = [&](const std::string& text) {
    std::string data = Base64DecodeStd(text);
    EXPECT_TRUE(Des3EcbCryptBuffer(schedule, data, 1));
    // An empty buffer gives pad 0, which fails the range check, and the substr length stays 0
    // instead of wrapping. For example, 16 bytes ending in 0x03 leave 13.
    const int pad = data.empty() ? 0 : static_cast<unsigned char>(data.back());
    EXPECT_TRUE(pad >= 1 && pad <= 8);
    return data.substr(0, data.size() - static_cast<std::size_t>(pad));
  };
  // The outer plaintext is a prefix, '#', then the inner layer that holds the PIN. If no '#' is
  // found, npos + 1 wraps to 0 and the whole outer text is taken as the inner layer.
  const std::string outer = layer(WideToUtf8(field));
  return layer(outer.substr(outer.find('#') + 1));
}

TEST_F(LoopbackServiceTest, JsonScenarioAnswersInOrderThenByDefault) {
  m_service.Load(json::parse(R"({
    "operations": {
      "getTokenInfo": [
        {"response": {"responseCode": 0, "tokenInfo": {"textPushNotice": "Xin chào"},
                      "tokenBehaviors": [{"type": "UNLOCK", "sopin": {"pin": "87654321"},
                                          "userpin": {"pin": "123456", "prefix": "20240102"}}]}},
        {"fault": {"soapVersion": "1.2", "code": "SOAP-ENV:Receiver", "string": "busy"}},
        {"httpStatus": 503}
      ]
    },
    "defaults": {"getTokenInfo": {"response": {"responseCode": 9, "responseMessage": "later"}}}
  })"));
  const auto context = NewContext();
  // An empty request: scripted answers are given whatever the client sends.
  const ws::CallResult first = context->Call(ws::Operation::GetTokenInfo, {});
  ASSERT_TRUE(first.accepted());
  // The scenario's UTF-8 text must arrive as the same wide characters, written here as an explicit
  // code point.
  EXPECT_EQ(first.response->tokenInfo->textPushNotice, L"Xin ch\u00E0o");
  ASSERT_EQ(first.response->tokenBehaviors.size(), 1u);
  // The service puts the scenario's plain PINs into transport form. Deciphering them here checks
  // that the prefix and both layers round-trip.
  EXPECT_EQ(DecipherServicePin(*first.response->tokenBehaviors[0].sopin), "87654321");
  EXPECT_EQ(DecipherServicePin(*first.response->tokenBehaviors[0].userpin), "123456");
  // A SOAP fault comes back as error 2, and a bare HTTP status comes back as that status number.
  EXPECT_EQ(context->Call(ws::Operation::GetTokenInfo, {}).error, 2);
  EXPECT_EQ(context->Call(ws::Operation::GetTokenInfo, {}).error, 503);
  // The default is not used up, and each call's nonzero responseCode adds its message to
  // m_refusals.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(context->Call(ws::Operation::GetTokenInfo, {}).response->responseCode, 9);
  EXPECT_EQ(m_refusals, (std::vector<std::wstring>{L"later", L"later"}));
}

// Checks the wire form itself, not only the round trip. The outer Base64 must decode to whole
// 8-byte blocks that decipher to text beginning with PREFIX#.
TEST_F(LoopbackServiceTest, PinTransportFormHasItsPrefixAndLayers) {
  Des3Schedule schedule;
  ASSERT_TRUE(Des3SetSharedKey(schedule));
  const std::wstring field = testsvc::EncipherServicePin("0000", "PREFIX");
  std::string outer = Base64DecodeStd(WideToUtf8(field));
  ASSERT_EQ(outer.size() % 8, 0u);
  ASSERT_TRUE(Des3EcbCryptBuffer(schedule, outer, 1));
  // rfind starting at position 0 can only match at the very start, so this is a starts-with test.
  EXPECT_EQ(outer.rfind("PREFIX#", 0), 0u);
  EXPECT_EQ(DecipherServicePin(field), "0000");
  // Eight PIN characters fill a block exactly, so the padding must be a whole extra block of 8,
  // the top of the 1-to-8 range.
  EXPECT_EQ(DecipherServicePin(testsvc::EncipherServicePin("12345678")), "12345678");  // a whole pad block
}

// Each malformed scenario must make Load throw invalid_argument with a message naming the
// offending key, member or field. A Load that returns normally is itself a failure.
TEST_F(LoopbackServiceTest, MalformedScenariosAreRefusedByName) {
  struct Case {
    const char* scenario;
    const char* message;
  };
  // Covered in order: a misspelled top-level key, an unknown operation, an unknown response
  // member, a wrongly typed member, an answer of two kinds, an unsupported SOAP version and file
  // content that is not Base64.
  const Case cases[] = {
      {R"({"operation": {}})", "unknown key \"operation\""},
      {R"({"operations": {"getTokenInfos": []}})", "no operation \"getTokenInfos\""},
      {R"({"operations": {"getTokenInfo": [{"response": {"responseCod": 0}}]}})", "unknown member \"responseCod\""},
      {R"({"operations": {"getTokenInfo": [{"response": {"tokenInfo": {"signEnabled": "yes"}}}]}})", "signEnabled"},
      {R"({"operations": {"getTokenInfo": [{"drop": true, "body": "x"}]}})", "more than one kind"},
      {R"({"operations": {"getTokenInfo": [{"fault": {"soapVersion": "1.3"}}]}})", "soapVersion"},
      {R"({"files": {"a": {"base64": "***"}}})", "base64"},
  };
  for (const Case& c : cases) {
    try {
      m_service.Load(json::parse(c.scenario));
      ADD_FAILURE() << c.scenario;
    } catch (const std::invalid_argument& error) {
      // Only a substring is matched, so the message may carry more than the name.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

// Signs the Base64 hash the service handed out, declaring SHA-256 as its digest, and returns the
// signature as Base64. The buffer starts at the key's largest signature size and is cut to the
// length EVP_PKEY_sign reports.
std::wstring SignHash(EVP_PKEY* key, const std::wstring& hashBase64) {
  const std::string hash = *Base64DecodeRaw(WideToUtf8(hashBase64));
  ossl::PKeyCtx context(EVP_PKEY_CTX_new(key, nullptr));
  EVP_PKEY_sign_init(context.get());
  EVP_PKEY_CTX_set_signature_md(context.get(), EVP_sha256());
  std::string signature(static_cast<std::size_t>(EVP_PKEY_get_size(key)), '\0');
  std::size_t length = signature.size();
  EVP_PKEY_sign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                reinterpret_cast<const unsigned char*>(hash.data()), hash.size());
  signature.resize(length);
  return Utf8ToWide(Base64EncodeStd(signature));
}

// With issueCertificates set, the service signs the submitted CSR with its CA and echoes the
// request's identifying members. It also hands out the certificate's thumbprint and serial plus a
// hash list to sign. The signatures reported back are checked and recorded.
TEST_F(LoopbackServiceTest, IssuesForRequestsAndChecksTheSignaturesThatComeBack) {
  m_service.Load(json::parse(R"({"operations": {"sendCsr": [{"response": {"responseCode": 0}, "issueCertificates": true}]}})"));
  const ossl::PKey key = testpki::MakeRsaKey(2048);
  const auto context = NewContext();
  ws::TokenWsRequest sendCsr;
  ws::CertificateRequest& csr = sendCsr.certificateRequests.emplace_back();
  csr.csr = MakeCsr(key.get());
  csr.type = L"ISSUE";
  csr.certType = L"PERSONAL";
  // The same id is sent with the later SetStatusInfo report.
  csr.requestId = 77;
  const ws::CallResult issued = context->Call(ws::Operation::SendCsr, sendCsr);
  ASSERT_TRUE(issued.accepted());
  ASSERT_EQ(issued.response->certificateRequests.size(), 1u);
  const ws::CertificateRequest& delivered = issued.response->certificateRequests[0];
  EXPECT_EQ(delivered.requestId, 77);
  EXPECT_EQ(delivered.type, L"ISSUE");
  EXPECT_EQ(delivered.certType, L"PERSONAL");

  // The certificate arrives as Base64 DER, and a parse failure gives a null pointer that stops the
  // test.
  const ossl::X509Ptr certificate = testpki::CertificateFromDer(Base64DecodeStd(WideToUtf8(*delivered.certificate)));
  ASSERT_TRUE(certificate);
  // The certificate must carry the CSR's own public key and verify under the service CA's key.
  EXPECT_EQ(EVP_PKEY_eq(X509_get0_pubkey(certificate.get()), key.get()), 1);
  EXPECT_EQ(X509_verify(certificate.get(), X509_get0_pubkey(m_service.ca().certificate())), 1);
  // The delivered thumbprint and serial must match what the service recorded for its first issued
  // certificate.
  const auto record = m_service.certificates().issued().at(0);
  EXPECT_EQ(delivered.certHashToSign, Utf8ToWide(record.thumbprint));
  EXPECT_EQ(delivered.certSnToSign, Utf8ToWide(record.serialHex));
  EXPECT_EQ(record.thumbprint.size(), 40u);

  ws::TokenWsRequest report;
  ws::CertificateRequest& signatures = report.certificateRequests.emplace_back();
  signatures.requestId = 77;
  // Both members sign the same hash list, and each is checked against its own document.
  signatures.signature = SignHash(key.get(), *delivered.hashList);
  signatures.signatureAgreement = SignHash(key.get(), *delivered.hashList);  // the wrong document
  EXPECT_TRUE(context->Call(ws::Operation::SetStatusInfo, report).accepted());
  // One check per reported member, listed signature first. Only that one matches the document it
  // signs, and it is tied to the issued certificate's serial.
  const auto checks = m_service.certificates().signatureChecks();
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(checks[0].member, "signature");
  EXPECT_TRUE(checks[0].valid);
  EXPECT_EQ(checks[0].serialHex, record.serialHex);
  EXPECT_EQ(checks[1].member, "signatureAgreement");
  EXPECT_FALSE(checks[1].valid);
}

TEST_F(LoopbackServiceTest, RequestThatDoesNotVerifyIsRefused) {
  // The immediately invoked lambda builds an answer with only issueCertificates set, queued for
  // the next SendCsr.
  m_service.Enqueue(ws::Operation::SendCsr, [] {
    testsvc::Answer answer;
    answer.issueCertificates = true;
    return answer;
  }());
  ws::TokenWsRequest request;
  // Even with issuance enabled, a CSR field that does not parse as a request is refused, and
  // nothing is added to the issued list.
  request.certificateRequests.emplace_back().csr = L"bm90IGEgcmVxdWVzdA==";
  const ws::CallResult result = CallOnce(ws::Operation::SendCsr, request);
  EXPECT_TRUE(result.refused());
  EXPECT_TRUE(m_service.certificates().issued().empty());
}

// Files come from the scenario in three forms: text with ${endpoint} and ${baseUrl} filled in,
// Base64 bytes sent in timed chunks, or a bare status. Names the scenario does not list give 404.
TEST_F(LoopbackServiceTest, ServesFilesOverHttps) {
  m_service.Load(json::parse(R"({"files": {
      "zel_rar11_v1_mgr.cfg": {"text": "ID07=${endpoint}\r\nID08=${baseUrl}\r\n"},
      "update/zel_rar11_v1_mgr_update.exe": {"base64": "TVqQAA==", "chunkBytes": 1, "chunkDelayMs": 60},
      "update/zel_rar11_v1_mgr_update.exe.p7s": {"status": 404}}})"));
  const Download config = Get(m_service.baseUrl() + "zel_rar11_v1_mgr.cfg");
  EXPECT_EQ(config.status, 200);
  EXPECT_EQ(config.body, "ID07=" + m_service.endpoint() + "\r\nID08=" + m_service.baseUrl() + "\r\n");

  // The expected body is four bytes sent one per chunk, so three 60 ms pauses come to 180 ms,
  // checked with 10 ms of slack.
  const Download slow = Get(m_service.baseUrl() + "update/zel_rar11_v1_mgr_update.exe");
  EXPECT_EQ(slow.body, std::string("MZ\x90\0", 4));
  EXPECT_GE(slow.took, std::chrono::milliseconds(170));  // three pauses

  EXPECT_EQ(Get(m_service.baseUrl() + "update/zel_rar11_v1_mgr_update.exe.p7s").status, 404);
  EXPECT_EQ(Get(m_service.baseUrl() + "VerIns.ini").status, 404);

  // Each HTTP request is recorded, the 404s included, and a plain file GET carries no operation.
  const auto received = m_service.requests();
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[0].method, "GET");
  EXPECT_EQ(received[0].target, "/zel_rar11_v1_mgr.cfg");
  EXPECT_FALSE(received[0].operation.has_value());
}

// A base that ends in "/" joined with "/VerIns.ini" doubles the slash: one slash or many are the same.
TEST_F(LoopbackServiceTest, RepeatedSlashesInAFilePathCountAsOne) {
  m_service.Load(json::parse(R"({"files": {"VerIns.ini": {"text": "version"}, "update/tool": {"text": "tool"}}})"));
  // The origin is baseUrl without its trailing slash, so each path below brings its own leading
  // slashes.
  const std::string origin = m_service.baseUrl().substr(0, m_service.baseUrl().size() - 1);
  for (const std::string path : {"/VerIns.ini", "//VerIns.ini", "///VerIns.ini", "//update//tool", "/update/tool"}) {
    const Download got = Get(origin + path);
    EXPECT_EQ(got.status, 200) << path;
    EXPECT_EQ(got.body, path.ends_with("tool") ? "tool" : "version") << path;
  }
  // Collapsing slashes does not serve a directory prefix as a file, so update alone is 404.
  EXPECT_EQ(Get(origin + "//update").status, 404);
}

// Runs the service binary as a child with the example scenario and waits for it to write its port
// file. It then drives calls through the client, stops the child with SIGTERM, and checks the
// request record and mail file it left.
TEST_F(LoopbackServiceTest, RunsAsAProgram) {
  const testing_support::TempDir files;
  const std::string program = KW_TEST_SERVICE_PROGRAM;
  const std::string scenario = std::string(KW_SOURCE_DIR) + "/testbed/service/scenarios/example.json";
  const std::string portFile = (files / "port").string();
  const std::string caFile = (files / "ca.pem").string();
  const std::string recordFile = (files / "requests.jsonl").string();
  const std::string mailFile = (files / "mail.txt").string();
  std::vector<std::string> arguments = {program,   "--scenario", scenario,   "--port-file", portFile,   "--ca-file",
                                        caFile,    "--record",   recordFile, "--mail-file", mailFile};
  // argv points into the strings in arguments, so those must stay alive and unchanged until
  // posix_spawn returns. The list ends with the null pointer the exec family expects.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);

  int status = 0;
  bool endedEarly = false;
  // Polls until the port file exists or the child has ended. waitpid with WNOHANG gives 0 while
  // the child runs, and anything else stops the wait at once instead of running to the timeout.
  ASSERT_TRUE(testing_support::WaitUntil([&] {
    if (std::filesystem::exists(portFile)) return true;
    endedEarly = waitpid(child, &status, WNOHANG) != 0;
    return endedEarly;
  })) << "the program wrote no port file";
  ASSERT_FALSE(endedEarly) << "the program ended early";
  const int port = std::stoi(testing_support::ReadFile(portFile));
  // The client must trust the CA file the program wrote, not the in-process service's bundle.
  m_environment.Set("CaBundlePath", caFile);
  const auto context = NewContext("https://127.0.0.1:" + std::to_string(port) + "/TokenService/TokenWS");
  const ws::CallResult tokenInfo = context->Call(ws::Operation::GetTokenInfo, {});
  ASSERT_TRUE(tokenInfo.accepted());
  EXPECT_TRUE(tokenInfo.response->allowMultipleCertificatePerToken);
  EXPECT_EQ(DecipherServicePin(*tokenInfo.response->tokenBehaviors.at(0).userpin), "123456");
  EXPECT_TRUE(context->Call(ws::Operation::GetRequest, {}).refused());
  // The mail that a code request asks for is written out with its code.
  ws::TokenWsRequest codeRequest;
  codeRequest.otp = L"246810";
  codeRequest.certificateRequests.emplace_back().thumbprint = L"AB12CD";
  EXPECT_TRUE(context->Call(ws::Operation::SendMailOtp, codeRequest).accepted());
  // So is the one-time code of a forgotten PIN's unlock; an unlock request without a code mails nothing.
  ws::TokenWsRequest unlockRequest;
  unlockRequest.requestUnlock.emplace();
  unlockRequest.requestUnlock->customerIdentifier = L"001098765432";
  unlockRequest.requestUnlock->email = L"an@zel.vn";
  EXPECT_TRUE(context->Call(ws::Operation::RequestUnlock, unlockRequest).accepted());
  // The same request with OTP authentication on: only this call is expected to mail a one-time
  // code.
  unlockRequest.requestUnlock->otpAuthenticationEnabled = true;
  EXPECT_TRUE(context->Call(ws::Operation::RequestUnlock, unlockRequest).accepted());

  // The files are read only after the child has exited, and the exit must be a normal one with
  // status 0.
  ASSERT_EQ(kill(child, SIGTERM), 0);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::ifstream record(recordFile);
  std::string line;
  std::vector<json> lines;
  while (std::getline(record, line)) lines.push_back(json::parse(line));
  // Five calls give five JSON lines in call order, each with the operation, SOAP action and
  // request fields.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["operation"], "getTokenInfo");
  EXPECT_EQ(lines[0]["fields"]["tokenInfo"]["tokenSn"], WideToUtf8(kTokenSerial));
  EXPECT_EQ(lines[1]["soapAction"], std::string(kServiceNamespace) + "TokenWS/getRequestRequest");
  const std::string mail = testing_support::ReadFile(mailFile);
  EXPECT_NE(mail.find("Your confirmation code: 246810\n"), std::string::npos) << mail;
  EXPECT_NE(mail.find("thumbprint AB12CD"), std::string::npos) << mail;
  EXPECT_NE(mail.find("To: an@zel.vn\n"), std::string::npos) << mail;
  EXPECT_NE(mail.find("identity number 001098765432"), std::string::npos) << mail;
  // The service makes up this code, so only its six-digit form is checked.
  EXPECT_TRUE(std::regex_search(mail, std::regex("Your one-time code: [0-9]{6}\n"))) << mail;
  // The first and last occurrences match only if the phrase appears once, so the unlock without
  // OTP mailed no code.
  EXPECT_EQ(mail.find("Your one-time code:"), mail.rfind("Your one-time code:")) << "one unlock mail: " << mail;
}

}  // namespace
}  // namespace wstest
