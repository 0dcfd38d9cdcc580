// What the client puts on the wire: exact bodies, element order, the SOAPAction, escaping.
#include <gtest/gtest.h>

#include "platform/text_convert.h"
#include "tests/ws/full_values.h"
#include "tests/ws/service_fixture.h"

namespace wstest {
namespace {

// Tests of the bytes the client sends. Each test builds a ws::TokenWsRequest and sends it through
// a fresh context from the ServiceTest fixture. It then inspects what the loopback service
// recorded: the raw body, the headers, the SOAP action and the request the service parsed back
// into fields. Bodies are checked either by exact comparison or with ChildNames and ElementText,
// which only look at the first element of a given name. SentBody combines the call with fetching
// the last recorded body.
class RequestWritingTest : public ServiceTest {
 protected:
  // The body the service received for one call.
  std::string SentBody(ws::Operation operation, const ws::TokenWsRequest& request) {
    // A failed call is reported here but does not stop the test, and the body is still looked up.
    EXPECT_EQ(CallOnce(operation, request).error, 0);
    const auto received = m_service.requests();
    // When nothing was recorded an empty string is returned, so the later find and ChildNames
    // checks fail instead of calling back() on an empty list.
    return received.empty() ? std::string() : received.back().body;
  }
};

TEST_F(RequestWritingTest, GetTokenInfoIsWrittenByteForByte) {
  ws::TokenWsRequest request;
  // Only the thumbprint is set. The expected body below still carries every non-optional boolean
  // and number of the certificate request as false or 0, while unset optional texts are left out.
  request.certificateRequests.emplace_back().thumbprint = L"0A1B2C";
  ASSERT_EQ(CallOnce(ws::Operation::GetTokenInfo, request).error, 0);

  const auto received = m_service.requests();
  ASSERT_EQ(received.size(), 1u);
  // authenticationCode, tokenSn and tokenVersion come from the context, not from the request. The
  // body ends with CRLF, and those two bytes count towards Content-Length.
  const std::string expected =
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                  "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                  "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:ns1=\"") +
      kServiceNamespace +
      "\"><SOAP-ENV:Body><ns1:getTokenInfo><tokenWSRequest>"
      "<authenticationCode>" + ExpectedAuthenticationCode() + "</authenticationCode>"
      "<certificateRequests><backupKeyEnabled>false</backupKeyEnabled><branchId>0</branchId>"
      "<certificationStateId>0</certificationStateId><deleteOldCertficate>false</deleteOldCertficate>"
      "<duration>0</duration><encryptionId>0</encryptionId><generateNewKeyPair>false</generateNewKeyPair>"
      "<keepCertificateSNEnabled>false</keepCertificateSNEnabled><keysize>0</keysize>"
      "<notification>false</notification><pkiFormfactorId>0</pkiFormfactorId>"
      "<resigningAgreementPaperEnabled>false</resigningAgreementPaperEnabled>"
      "<resigningConfirmationPaperEnabled>false</resigningConfirmationPaperEnabled>"
      "<revokeOldCertificate>false</revokeOldCertificate><thumbprint>0A1B2C</thumbprint></certificateRequests>"
      "<tokenInfo><enableMenulink>false</enableMenulink><signCounter>0</signCounter><signEnabled>false</signEnabled>"
      "<sopinEnrypted>false</sopinEnrypted><tokenSn>ZT01A2B3C4D5E6F7</tokenSn>"
      "<tokenVersion>{\"version\":\"HARD_TOKEN_ZEL_V1\",\"releaseDt\":\"230505\"}</tokenVersion>"
      "<useLanguageVN>false</useLanguageVN></tokenInfo>"
      "</tokenWSRequest></ns1:getTokenInfo></SOAP-ENV:Body></SOAP-ENV:Envelope>\r\n";
  EXPECT_EQ(received[0].body, expected);
  EXPECT_EQ(received[0].Header("Content-Length"), std::to_string(expected.size()));
  EXPECT_EQ(received[0].Header("Content-Type"), "text/xml; charset=utf-8");
  // The header value is wrapped in double quotes, while the recorded soapAction compared in the
  // next test is the bare value.
  const std::string action = std::string("\"").append(kServiceNamespace).append("TokenWS/getTokenInfoRequest\"");
  EXPECT_EQ(received[0].Header("SOAPAction"), action);
}

TEST_F(RequestWritingTest, EveryOperationNamesItsElementAndAction) {
  // One context serves all thirteen calls, so the recorded requests arrive in array order and
  // received[i] belongs to operations[i].
  const auto context = NewContext();
  const ws::Operation operations[] = {
      ws::Operation::GetCertificateTypes,     ws::Operation::GetTokenInfo,
      ws::Operation::SendCsr,                 ws::Operation::RequestUnlock,
      ws::Operation::SetStatusInfo,           ws::Operation::UpdateRemovedCertificate,
      ws::Operation::SendMailOtp,             ws::Operation::GetDigitalCertification,
      ws::Operation::SetCustomerInfo,         ws::Operation::GetCustomerInfo,
      ws::Operation::GetCertificationProfilesAndCAs, ws::Operation::GetRequest,
      ws::Operation::RequestCertificate};
  for (const ws::Operation operation : operations) {
    EXPECT_EQ(context->Call(operation, {}).error, 0);
  }
  const auto received = m_service.requests();
  ASSERT_EQ(received.size(), std::size(operations));
  for (std::size_t i = 0; i < received.size(); ++i) {
    const std::string name(ws::OperationName(operations[i]));
    SCOPED_TRACE(name);
    // For example, getTokenInfo yields the action namespace + "TokenWS/getTokenInfoRequest" and
    // the body element ns1:getTokenInfo.
    EXPECT_EQ(received[i].soapAction, kServiceNamespace + std::string("TokenWS/") + name + "Request");
    EXPECT_NE(received[i].body.find("<SOAP-ENV:Body><ns1:" + name + "><tokenWSRequest>"), std::string::npos);
    EXPECT_EQ(received[i].operation, operations[i]);
  }
  // The element name is not always the enum name in lower camel case: SendMailOtp is written as
  // sendMailOTP.
  EXPECT_EQ(std::string(ws::OperationName(ws::Operation::SendMailOtp)), "sendMailOTP");
}

TEST_F(RequestWritingTest, OnlyTheCommonPartWhenNothingElseIsSet) {
  // With an empty request only the two members the context fills remain. The missing xsi:type, id
  // and href show that no type annotations or multi-reference links are written.
  const std::string body = SentBody(ws::Operation::GetCertificationProfilesAndCAs, {});
  EXPECT_EQ(ChildNames(body, "tokenWSRequest"), (std::vector<std::string>{"authenticationCode", "tokenInfo"}));
  EXPECT_EQ(body.find("xsi:type"), std::string::npos);
  EXPECT_EQ(body.find(" id="), std::string::npos);
  EXPECT_EQ(body.find("href="), std::string::npos);
}

TEST_F(RequestWritingTest, CallersCommonPartIsReplacedByTheFrames) {
  ws::TokenWsRequest request;
  // Both values are set so the check can tell the caller's values apart from the ones the context
  // writes over them.
  request.authenticationCode = L"FORGED";
  request.tokenInfo.emplace().tokenSn = L"OTHER";
  const auto received = CallOnce(ws::Operation::GetCustomerInfo, request);
  ASSERT_EQ(received.error, 0);
  const auto fields = m_service.requests().back().fields;
  ASSERT_TRUE(fields && fields->tokenInfo);
  EXPECT_EQ(fields->authenticationCode, Utf8ToWide(ExpectedAuthenticationCode()));
  EXPECT_EQ(fields->tokenInfo->tokenSn, std::wstring(kTokenSerial));
}

TEST_F(RequestWritingTest, UseLanguageVnFollowsTheChosenLanguage) {
  // InstallLanguageId 1033 must give useLanguageVN false and 1066 must give true. Each round
  // changes the product setting and then makes a fresh call.
  for (const auto& [languageId, vietnamese] : {std::pair{"1033", false}, std::pair{"1066", true}}) {
    m_environment.SetProduct("InstallLanguageId", languageId);
    ASSERT_EQ(CallOnce(ws::Operation::GetTokenInfo).error, 0);
    const auto fields = m_service.requests().back().fields;
    ASSERT_TRUE(fields && fields->tokenInfo);
    EXPECT_EQ(fields->tokenInfo->useLanguageVN, vietnamese) << languageId;
  }
}

TEST_F(RequestWritingTest, CertificateRequestMembersStandInWireOrder) {
  ws::TokenWsRequest request;
  // FullCertificateRequest fills every member, so no element can drop out of the order check.
  request.certificateRequests.push_back(FullCertificateRequest());
  const std::string body = SentBody(ws::Operation::SendCsr, request);
  // The expected order is byte-wise alphabetical, so an uppercase letter sorts before a lowercase
  // one: certType precedes certificate.
  const std::vector<std::string> wireOrder = {
      "activationCode", "backupKeyEnabled", "branchId", "caCerts", "caName", "certHashToSign", "certSnToSign",
      "certType", "certificate", "certificationId", "certificationProfileId", "certificationProfileName",
      "certificationProperties", "certificationStateId", "csr", "deleteOldCertficate", "duration",
      "emailContract", "encryptionId", "encryptionKey", "entityName", "expirationContractDt",
      "generateNewKeyPair", "hashList", "hashListAgreement", "keepCertificateSNEnabled", "keyAlgorithm",
      "keysize", "linkAgreement", "notification", "oldSerialNumber", "ownerUUID", "passCertificationId",
      "pastExpirationContractDt", "pastExpirationDt", "pastSubjectDn", "pdfData", "phoneContract",
      "pkcs8PrivateKey", "pkiFormfactorId", "pkiFormfactorName", "requestId", "resigningAgreementPaperEnabled",
      "resigningConfirmationPaperEnabled", "revokeOldCertificate", "serialNumber", "sessionId", "sigAlgorithm",
      "signature", "signatureAgreement", "state", "subjectDn", "thumbprint", "thumbprintOldCert", "tokenSn",
      "type", "userCreateRequest", "validFrom", "validTo"};
  EXPECT_EQ(ChildNames(body, "certificateRequests"), wireOrder);
  EXPECT_EQ(ChildNames(body, "userCreateRequest"), (std::vector<std::string>{"fullName", "id", "username"}));
  EXPECT_EQ(ChildNames(body, "certificationProperties"), std::vector<std::string>{"attributes"});
  EXPECT_EQ(ChildNames(body, "attributes"), (std::vector<std::string>{"key", "value"}));
  // A time member is written in UTC with a trailing Z.
  EXPECT_EQ(ElementText(body, "validFrom"), "2024-01-02T03:04:05Z");
  // The record the service parsed equals the one sent, which covers reading as well as writing.
  EXPECT_EQ(m_service.requests().back().fields->certificateRequests.front(), FullCertificateRequest());
}

TEST_F(RequestWritingTest, TextsAreEscapedAndWrittenAsUtf8) {
  struct Case {
    std::wstring text;
    std::string written;
  };
  // Markup characters become entities, quotes and tabs stay as they are, and a carriage return
  // becomes a character reference. Non-ASCII text is written as UTF-8, with a code point above
  // U+FFFF taking four bytes. An embedded NUL ends the text, so the 8-character "cut\0here" is
  // written as "cut".
  const Case cases[] = {
      {L"a<b&c>", "a&lt;b&amp;c&gt;"},
      {L"say \"hi\"\tnow", "say \"hi\"\tnow"},
      {L"line\r\nnext", "line&#xD;\nnext"},  // the runtime writes a line feed as it is
      {L"\u0110\u1ED3ng", "\xC4\x90\xE1\xBB\x93ng"},
      {L"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::wstring(L"cut\0here", 8), "cut"},
  };
  for (const Case& c : cases) {
    ws::TokenWsRequest request;
    request.otp = c.text;
    const std::string body = SentBody(ws::Operation::GetRequest, request);
    EXPECT_EQ(ElementText(body, "otp"), c.written) << c.written;
  }
}

TEST_F(RequestWritingTest, PresentEmptyTextIsWrittenAbsentTextIsNot) {
  ws::TokenWsRequest request;
  // An optional text that is present but empty is written as the self-closed <otp/> and read back
  // as an empty string, not as absent.
  request.otp = L"";
  EXPECT_NE(SentBody(ws::Operation::GetRequest, request).find("<otp/>"), std::string::npos);
  EXPECT_EQ(m_service.requests().back().fields->otp, L"");
  request.otp.reset();
  // Once the optional is reset, the name otp must not appear anywhere in the body.
  EXPECT_EQ(SentBody(ws::Operation::GetRequest, request).find("otp"), std::string::npos);
}

TEST_F(RequestWritingTest, NumbersAndTimes) {
  ws::TokenWsRequest request;
  ws::CertificateRequest& record = request.certificateRequests.emplace_back();
  // Signed numbers are written in decimal with their sign and booleans as true/false. Times are
  // seconds since 1970: 0 gives 1970-01-01T00:00:00Z and 32535244799 gives 3001-01-01T07:59:59Z.
  record.requestId = -5;
  record.keysize = 2048;
  record.generateNewKeyPair = true;
  record.validFrom = 0;
  record.validTo = 32535244799;
  const std::string body = SentBody(ws::Operation::SetStatusInfo, request);
  EXPECT_EQ(ElementText(body, "requestId"), "-5");
  EXPECT_EQ(ElementText(body, "keysize"), "2048");
  EXPECT_EQ(ElementText(body, "generateNewKeyPair"), "true");
  EXPECT_EQ(ElementText(body, "validFrom"), "1970-01-01T00:00:00Z");
  EXPECT_EQ(ElementText(body, "validTo"), "3001-01-01T07:59:59Z");
}

TEST_F(RequestWritingTest, ListsKeepTheirOrderAndEmptyOnesAreLeftOut) {
  ws::TokenWsRequest request;
  // Two behaviors are added in the order UNLOCK, LOCK, and each list item becomes its own repeated
  // element.
  for (const wchar_t* type : {L"UNLOCK", L"LOCK"}) request.tokenBehaviors.emplace_back().type = type;
  request.customerInfo.emplace_back().serialNumber = L"01ab";
  const std::string body = SentBody(ws::Operation::SetStatusInfo, request);
  // customerInfo precedes tokenBehaviors by alphabetical member order, and the empty
  // certificateRequests list writes no element at all.
  EXPECT_EQ(ChildNames(body, "tokenWSRequest"),
            (std::vector<std::string>{"authenticationCode", "customerInfo", "tokenBehaviors", "tokenBehaviors",
                                      "tokenInfo"}));
  const auto fields = m_service.requests().back().fields;
  ASSERT_TRUE(fields);
  ASSERT_EQ(fields->tokenBehaviors.size(), 2u);
  EXPECT_EQ(fields->tokenBehaviors[0].type, L"UNLOCK");
  EXPECT_EQ(fields->tokenBehaviors[1].type, L"LOCK");
  // An empty list is also read back as empty.
  EXPECT_TRUE(fields->certificateRequests.empty());
}

}  // namespace
}  // namespace wstest
