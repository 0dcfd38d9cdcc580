// How answers are read: the lenient reader on a table of response snippets, and the copies callers get.
#include <functional>

#include <gtest/gtest.h>

#include "testbed/service/soap_codec.h"
#include "tests/ws/full_values.h"
#include "tests/ws/service_fixture.h"

namespace wstest {
namespace {

// Tests of how the client reads answers. Most cases feed a raw response body to the loopback
// service through CallAnsweredWith, then compare the call's error code and parsed
// ws::TokenWsResponse with what each ReaderCase expects. The table covers member order,
// duplicates, unknown and mustUnderstand elements, scalar parsing, nil and empty values, lists and
// envelope variants. The remaining tests send full values both ways and use ChildNames on encoded
// XML to pin the element order of every record.
class ResponseReadingTest : public ServiceTest {};

using Check = std::function<void(const ws::TokenWsResponse&)>;

// One table row. name labels the case in failure traces, body is sent verbatim as the answer, and
// error is the expected call result. A null check means the call must give no answer at all.
struct ReaderCase {
  const char* name;
  std::string body;
  int error;    // the call's result
  Check check;  // on the answer, when one is expected
};

// Wraps the members in return inside getTokenInfoResponse, the shape most rows use.
std::string Return(const std::string& members) { return ReturnEnvelope(members); }

// Same as Return, with the members placed inside a tokenInfo record.
std::string TokenInfo(const std::string& members) { return Return("<tokenInfo>" + members + "</tokenInfo>"); }

// Every row with an error other than 0 has no check, so a read that fails must also drop the whole
// answer rather than hand back a partial one.
std::vector<ReaderCase> ReaderCases() {
  return {
      {"only responseCode", Return("<responseCode>0</responseCode>"), 0,
       [](const ws::TokenWsResponse& r) { EXPECT_EQ(r, ws::TokenWsResponse{}); }},
      {"members in reverse order",
       Return("<tokenInfo><tokenId>4</tokenId></tokenInfo><responseMessage>m</responseMessage>"
              "<responseCode>3</responseCode><requireCustomerInfo>true</requireCustomerInfo>"
              "<allowMultipleCertificatePerToken>true</allowMultipleCertificatePerToken>"),
       0,
       [](const ws::TokenWsResponse& r) {
         // Members may arrive in any order, and record members are picked up as well as scalars.
         EXPECT_EQ(r.responseCode, 3);
         EXPECT_EQ(r.responseMessage, L"m");
         EXPECT_TRUE(r.requireCustomerInfo);
         EXPECT_TRUE(r.allowMultipleCertificatePerToken);
         EXPECT_EQ(r.tokenInfo->tokenId, 4);
       }},
      {"the first of two is kept",
       Return("<responseCode>3</responseCode><responseMessage>first</responseMessage>"
              "<responseMessage>second</responseMessage><responseCode>4</responseCode>"),
       0,
       [](const ws::TokenWsResponse& r) {
         // For a repeated scalar only the first occurrence counts, giving first and 3 rather than
         // second and 4.
         EXPECT_EQ(r.responseMessage, L"first");
         EXPECT_EQ(r.responseCode, 3);
       }},
      {"unknown elements are skipped with their content",
       Return("<extra><deeper>1</deeper><empty/></extra><responseCode>2</responseCode><more/>"), 0,
       [](const ws::TokenWsResponse& r) { EXPECT_EQ(r.responseCode, 2); }},
      {"an unknown element in the envelope namespace", Return("<SOAP-ENV:extra>1</SOAP-ENV:extra>"), 3, nullptr},
      {"an unknown element that must be understood",
       Return("<extra SOAP-ENV:mustUnderstand=\"1\">1</extra><responseCode>0</responseCode>"), 8, nullptr},
      {"a SOAP Header is skipped",
       Envelope("<ns1:getTokenInfoResponse><return><responseCode>5</responseCode></return></ns1:getTokenInfoResponse>",
                "<SOAP-ENV:Header><x:trace xmlns:x=\"urn:x\">1</x:trace></SOAP-ENV:Header>"),
       0, [](const ws::TokenWsResponse& r) { EXPECT_EQ(r.responseCode, 5); }},
      {"a Header entry that must be understood",
       Envelope("<ns1:getTokenInfoResponse><return/></ns1:getTokenInfoResponse>",
                "<SOAP-ENV:Header><x:h xmlns:x=\"urn:x\" SOAP-ENV:mustUnderstand=\"1\">1</x:h></SOAP-ENV:Header>"),
       8, nullptr},
      {"boolean 1", TokenInfo("<enableMenulink>1</enableMenulink>"), 0,
       [](const ws::TokenWsResponse& r) { EXPECT_TRUE(r.tokenInfo->enableMenulink); }},
      {"boolean with blanks", TokenInfo("<enableMenulink> true </enableMenulink>"), 0,
       [](const ws::TokenWsResponse& r) { EXPECT_TRUE(r.tokenInfo->enableMenulink); }},
      {"boolean TRUE", TokenInfo("<enableMenulink>TRUE</enableMenulink>"), 4, nullptr},
      {"boolean 2", TokenInfo("<enableMenulink>2</enableMenulink>"), 4, nullptr},
      {"self-closed boolean", TokenInfo("<signEnabled/>"), 52, nullptr},
      {"open boolean without text", TokenInfo("<signEnabled></signEnabled>"), 52, nullptr},
      {"self-closed responseCode", Return("<responseCode/>"), 52, nullptr},
      {"empty optional int", TokenInfo("<tokenId></tokenId>"), 52, nullptr},
      {"int that is no number", TokenInfo("<tokenId>seven</tokenId>"), 4, nullptr},
      {"xsi:type string on an int", Return("<responseCode xsi:type=\"xsd:string\">0</responseCode>"), 4, nullptr},
      {"xsi:type on a record is ignored", Return("<tokenInfo xsi:type=\"xsd:string\"><tokenId>5</tokenId></tokenInfo>"),
       0, [](const ws::TokenWsResponse& r) { EXPECT_EQ(r.tokenInfo->tokenId, 5); }},
      {"self-closed text is empty, nil text absent",
       Return("<responseMessage/><tokenInfo><tokenSn xsi:nil=\"true\"/></tokenInfo>"), 0,
       [](const ws::TokenWsResponse& r) {
         // A self-closed text element gives an empty string, while xsi:nil leaves the optional
         // text unset.
         EXPECT_EQ(r.responseMessage, L"");
         EXPECT_FALSE(r.tokenInfo->tokenSn.has_value());
       }},
      {"list items split up and a nil item",
       Return("<certificateRequests><type>A</type></certificateRequests><responseCode>0</responseCode>"
              "<certificateRequests xsi:nil=\"true\"/><certificateRequests><type>B</type></certificateRequests>"),
       0,
       [](const ws::TokenWsResponse& r) {
         // Items of one list need not be adjacent. The nil item is dropped, so three elements give
         // two records in document order.
         ASSERT_EQ(r.certificateRequests.size(), 2u);
         EXPECT_EQ(r.certificateRequests[0].type, L"A");
         EXPECT_EQ(r.certificateRequests[1].type, L"B");
       }},
      {"text list with nil and empty items",
       Return("<provinces>Hà Nội</provinces><provinces xsi:nil=\"true\"/><provinces></provinces><provinces/>"), 0,
       [](const ws::TokenWsResponse& r) {
         // In a list of texts, nil, empty and self-closed items are all kept as empty strings, so
         // four elements give four entries; this differs from the nil record item above. The first
         // item's UTF-8 text is decoded to wide characters.
         EXPECT_EQ(r.provinces, (std::vector<std::wstring>{L"H\u00E0 N\u1ED9i", L"", L"", L""}));
       }},
      {"an empty record has its defaults", Return("<tokenInfo/><certificateInfos/>"), 0,
       [](const ws::TokenWsResponse& r) {
         // A self-closed record becomes a default record, and a self-closed item of a record list
         // adds one default item.
         EXPECT_EQ(r.tokenInfo, ws::TokenInfo{});
         EXPECT_EQ(r.certificateInfos, std::vector<ws::CertificateInfo>(1));
       }},
      {"prefixed member elements are skipped",
       TokenInfo("<x:branchId xmlns:x=\"urn:other\">7</x:branchId><ns1:tokenId>8</ns1:tokenId><signCounter>2</signCounter>"),
       0,
       [](const ws::TokenWsResponse& r) {
         // Only unprefixed member names are matched. Both prefixed elements are skipped, even the
         // ns1 one bound to the service namespace, and the following signCounter is still read.
         EXPECT_FALSE(r.tokenInfo->branchId.has_value());
         EXPECT_FALSE(r.tokenInfo->tokenId.has_value());
         EXPECT_EQ(r.tokenInfo->signCounter, 2);
       }},
      {"character references and UTF-8",
       Return("<responseMessage>a&#xD;&#xA;b&lt;&amp;&gt;&quot;\xC4\x90</responseMessage>"), 0,
       [](const ws::TokenWsResponse& r) { EXPECT_EQ(r.responseMessage, L"a\r\nb<&>\"\u0110"); }},
      {"bytes and times",
       Return("<digitalCertification>JVBERi0xLjQ=</digitalCertification>"
              "<certificateInfos><validFrom>2024-01-02T03:04:05Z</validFrom></certificateInfos>"),
       0,
       [](const ws::TokenWsResponse& r) {
         // Base64 text is decoded to bytes. 2024-01-02T03:04:05Z becomes 1704164645: 1704067200
         // for the start of 2024, plus one day, three hours, four minutes and five seconds.
         EXPECT_EQ(r.digitalCertification, "%PDF-1.4");
         EXPECT_EQ(r.certificateInfos.at(0).validFrom, 1704164645);
       }},
      {"empty bytes", Return("<digitalCertification/>"), 0,
       [](const ws::TokenWsResponse& r) { EXPECT_EQ(r.digitalCertification, ""); }},
      {"a time that does not parse", Return("<certificateInfos><validTo>soon</validTo></certificateInfos>"), 4, nullptr},
      {"further body elements after the answer",
       Envelope("<ns1:getTokenInfoResponse><return><responseCode>0</responseCode></return></ns1:getTokenInfoResponse>"
                "<ns1:tokenInfo><tokenId>3</tokenId></ns1:tokenInfo><x:other xmlns:x=\"urn:x\"><y/></x:other>"),
       0, [](const ws::TokenWsResponse& r) { EXPECT_EQ(r.responseCode, 0); }},
      {"a SOAP 1.2 envelope",
       "<?xml version=\"1.0\"?><env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:ns1=\"" +
           std::string(kServiceNamespace) +
           "\"><env:Body><ns1:getTokenInfoResponse><return><responseCode>6</responseCode></return>"
           "</ns1:getTokenInfoResponse></env:Body></env:Envelope>",
       0, [](const ws::TokenWsResponse& r) { EXPECT_EQ(r.responseCode, 6); }},
      {"the answer element in another namespace",
       "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
       "xmlns:o=\"urn:other\"><SOAP-ENV:Body><o:getTokenInfoResponse><return><responseCode>0</responseCode></return>"
       "</o:getTokenInfoResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>",
       200, nullptr},
      {"not XML at all", "this is no answer", 200, nullptr},
      {"a message cut short", Return("<responseCode>0</responseCode>").substr(0, 300), -1, nullptr},
  };
}

TEST_F(ResponseReadingTest, LenientReaderOnResponseSnippets) {
  for (const ReaderCase& c : ReaderCases()) {
    // SCOPED_TRACE names the row in any failure inside this iteration.
    SCOPED_TRACE(c.name);
    const ws::CallResult result = CallAnsweredWith(c.body);
    EXPECT_EQ(result.error, c.error);
    // With a check the answer must be present; without one the answer must be absent.
    if (c.check) {
      ASSERT_TRUE(result.response.has_value());
      c.check(*result.response);
    } else {
      EXPECT_FALSE(result.response.has_value());
    }
  }
}

// An empty response element or a nil return is a successful call with no answer. The error is 0,
// none of failed, refused or accepted holds, and no refusal message reaches the handler the
// fixture installed.
TEST_F(ResponseReadingTest, AnAbsentOrNilReturnIsNoAnswerAndNoFailure) {
  for (const std::string& body : {Envelope("<ns1:getTokenInfoResponse/>"),
                                  Envelope("<ns1:getTokenInfoResponse><return xsi:nil=\"true\"/></ns1:getTokenInfoResponse>")}) {
    const ws::CallResult result = CallAnsweredWith(body);
    EXPECT_EQ(result.error, 0);
    EXPECT_FALSE(result.response.has_value());
    EXPECT_FALSE(result.failed() || result.refused() || result.accepted());
  }
  EXPECT_TRUE(m_refusals.empty());
}

TEST_F(ResponseReadingTest, EveryMemberComesBackAsItWasSent) {
  // The service writes with the same records, so this checks the copies in both directions.
  const ws::TokenWsResponse full = FullResponse();
  // The full value is queued as an accepted answer, which the service encodes with the same
  // records the client reads.
  m_service.Enqueue(ws::Operation::GetTokenInfo, testsvc::Answer::Accepted(full));
  const ws::CallResult result = CallOnce(ws::Operation::GetTokenInfo);
  ASSERT_EQ(result.error, 0);
  // The comparison covers every member, so it only holds if nothing is lost while encoding or
  // decoding.
  EXPECT_EQ(result.response, full);
}

TEST_F(ResponseReadingTest, AnswerRecordsStandInWireOrder) {
  // The XML comes straight from the service's encoder, with no call. ChildNames inspects only the
  // first element with each name, so nested records are checked where they first appear.
  const std::string xml = testsvc::EncodeResponse(ws::Operation::GetTokenInfo, FullResponse(), ws::NamespaceTable(kServiceNamespace));
  using Names = std::vector<std::string>;
  // As for requests, members stand in byte-wise alphabetical order.
  EXPECT_EQ(ChildNames(xml, "return"),
            (Names{"allowMultipleCertificatePerToken", "certificateInfos", "certificateRequests", "certificationProfiles",
                   "certificationProfilesAndCAs", "customerInfo", "digitalCertification", "provinces",
                   "requireCertificateData", "requireCustomerInfo", "responseCode", "responseMessage", "tmsUsers",
                   "tokenBehaviors", "tokenInfo"}));
  EXPECT_EQ(ChildNames(xml, "tokenInfo"),
            (Names{"branchId", "enableMenulink", "linkPushNotice", "menulinkName", "menulinkUrl", "signCounter",
                   "signEnabled", "sopin", "sopinEnrypted", "stickerBgrColor", "stickerContent", "stickerTextColor",
                   "stickerUrl", "textPushNotice", "tokenId", "tokenSn", "tokenState", "tokenVersion", "useLanguageVN"}));
  EXPECT_EQ(ChildNames(xml, "certificateInfos"),
            (Names{"certType", "certificationId", "emailContract", "expirationContractDt", "serialNumber", "subjectDn",
                   "thumbprint", "validFrom", "validTo"}));
  EXPECT_EQ(ChildNames(xml, "customerInfo"),
            (Names{"certPurposeCode", "certificationId", "certificationRequestId", "collectEnabled", "email", "phone",
                   "requireCustomerInfo", "resigningAgreementPaperEnabled", "resigningConfirmationPaperEnabled",
                   "serialNumber", "serviceTypeCode", "subjectDn", "thumbprint"}));
  EXPECT_EQ(ChildNames(xml, "tokenBehaviors"), (Names{"newSopin", "sopin", "type", "userpin"}));
  EXPECT_EQ(ChildNames(xml, "tmsUsers"), (Names{"fullName", "id", "username"}));
  EXPECT_EQ(ChildNames(xml, "certificationProfilesAndCAs"), (Names{"certificationProfiles", "provinces"}));
  EXPECT_EQ(ChildNames(xml, "certificationProfiles"),
            (Names{"caName", "enterpriseGovProfile", "enterpriseProfile", "personalGovProfile", "personalProfile",
                   "provinces", "staffGovProfile", "staffProfile", "usedAsDefault"}));
  EXPECT_EQ(ChildNames(xml, "staffProfile"), Names{"profiles"});
  EXPECT_EQ(ChildNames(xml, "profiles"), (Names{"certificationProfileId", "certificationProfileName", "useForIssue"}));
}

TEST_F(ResponseReadingTest, RequestUnlockMembersStandInWireOrder) {
  ws::TokenWsRequest request;
  // The aggregate fills the record's members by position, and both flags are set so that true
  // booleans are covered.
  request.requestUnlock = ws::RequestUnlockObject{L"id", L"mail", true, true, L"phone"};
  ASSERT_EQ(CallOnce(ws::Operation::RequestUnlock, request).error, 0);
  const auto received = m_service.requests().back();
  EXPECT_EQ(ChildNames(received.body, "requestUnlock"),
            (std::vector<std::string>{"customerIdentifier", "email", "organizationType", "otpAuthenticationEnabled",
                                      "phoneNumber"}));
  // The record the service parsed back equals the one sent.
  EXPECT_EQ(received.fields->requestUnlock, request.requestUnlock);
}

}  // namespace
}  // namespace wstest
