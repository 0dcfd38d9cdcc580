// Texts of the service's answers that are no text (bytes that are no UTF-8, NUL, references to no
// character), sent by the loopback service inside an answer through the real client: each bad spot is
// one U+FFFD by the rules of ws/text_content.h, the text after it is kept, and the text, what a box
// shows of it and the log's line are valid Unicode.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text_convert.h"
#include "tests/support/bad_utf8_samples.h"
#include "tests/support/test_log.h"
#include "tests/ws/service_fixture.h"
#include "ws/refusal_notice.h"
#include "ws/shown_message.h"

namespace wstest {
namespace {

using test_texts::BadBytes;

class AnswerTextTest : public ServiceTest {
 protected:
  static std::string Log() { return testing_support::TodayLogText(); }
};

bool IsValidText(const std::wstring& text) {
  for (wchar_t c : text) {
    if (c == L'\0' || !IsUnicodeScalarValue(static_cast<char32_t>(c))) return false;
  }
  return true;
}

// What stands in an XML text and is no character, and what only looks like a reference.
std::vector<BadBytes> BadXmlText() {
  return {
      {"a NUL byte", std::string("A\0B", 3), L"A\uFFFDB"},
      {"a reference to NUL", "A&#0;B", L"A\uFFFDB"},
      {"a hex reference to NUL", "A&#x0;B", L"A\uFFFDB"},
      {"a reference to a surrogate", "A&#xD800;B", L"A\uFFFDB"},
      {"a decimal reference to a surrogate", "A&#56319;B", L"A\uFFFDB"},
      {"a reference past U+10FFFF", "A&#x110000;B", L"A\uFFFDB"},
      {"a decimal reference past U+10FFFF", "A&#1114112;B", L"A\uFFFDB"},
      {"a reference far past U+10FFFF", "A&#xFFFFFFFFFF;B", L"A\uFFFDB"},
      {"a reference to the last character", "A&#x10FFFF;B", L"A\U0010FFFFB"},
      {"references to characters", "&#65;&#x1EC7;&lt;&amp;&gt;&quot;&apos;", L"A\u1EC7<&>\"'"},
      // XML lets a reference's digits start with any number of zeros.
      {"a reference with leading zeros", "A&#" + std::string(100, '0') + "65;B", L"AAB"},
      {"a hex reference with leading zeros", "A&#x" + std::string(100, '0') + "1ec7;B", L"A\u1EC7B"},
      {"a reference to a surrogate with leading zeros", "A&#x" + std::string(20, '0') + "DFFF;B", L"A\uFFFDB"},
      {"a reference past U+10FFFF with leading zeros", "A&#" + std::string(20, '0') + "1114112;B", L"A\uFFFDB"},
      {"a long run of digits without its end", "A&#" + std::string(100, '9') + "B", L"A&#" + std::wstring(100, L'9') + L"B"},
      {"a long name", "A&abcdefghijklmnopq;B", L"A&abcdefghijklmnopq;B"},
      {"a bare ampersand", "AT&T", L"AT&T"},
      {"a reference without digits", "A&#;B", L"A&#;B"},
      {"a reference with a letter among its digits", "A&#12a;B", L"A&#12a;B"},
      {"a reference with a sign", "A&#-3;B", L"A&#-3;B"},
      {"an entity XML does not define", "A&nbsp;B", L"A&nbsp;B"},
      {"a CDATA section", "A<![CDATA[&#0;<\xED\xA0\x80]]]>B", L"A&#0;<\uFFFD]B"},
      {"a comment", "A<!-- \xFF -->B", L"AB"},
  };
}

std::vector<BadBytes> AllBadTexts() {
  std::vector<BadBytes> all = test_texts::BadUtf8();
  for (BadBytes& c : BadXmlText()) all.push_back(std::move(c));
  return all;
}

std::string Refusal(const std::string& message) {
  return ReturnEnvelope("<responseCode>7</responseCode><responseMessage>" + message + "</responseMessage>");
}

// The whole HTTP answer with the body sent in chunks of the given size.
std::string Chunked(const std::string& body, std::size_t size) {
  std::string http = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nTransfer-Encoding: chunked\r\n"
                     "Connection: close\r\n\r\n";
  for (std::size_t at = 0; at < body.size(); at += size) {
    const std::string chunk = body.substr(at, size);
    char length[24];
    std::snprintf(length, sizeof length, "%zx\r\n", chunk.size());
    http += length + chunk + "\r\n";
  }
  return http + "0\r\n\r\n";
}

TEST_F(AnswerTextTest, EachBadSpotIsOneReplacementAndTheTextAfterItIsKept) {
  ws::SetRefusalHandler({});
  for (const BadBytes& c : AllBadTexts()) {
    SCOPED_TRACE(c.name);
    const ws::CallResult result = CallAnsweredWith(Refusal(c.bytes));
    EXPECT_EQ(result.error, 0);
    if (!result.refused()) continue;
    const std::wstring text = result.response->responseMessage.value_or(L"");
    EXPECT_TRUE(text == c.read) << WideToUtf8(text) << " (" << text.size() << " characters)";
    EXPECT_TRUE(IsValidText(text));
    const std::wstring shown = ws::ShownMessage(text);
    EXPECT_TRUE(IsValidText(shown));
    EXPECT_NE(Log().find("Service refused the request: " + WideToUtf8(c.read) + "\r\n"), std::string::npos);
  }
}

// Every text of an answer is read so: items of a list and texts of records within records.
TEST_F(AnswerTextTest, ListsAndRecordsReadTheirTextsAlike) {
  const std::vector<BadBytes> cases = AllBadTexts();
  std::string provinces;
  std::string requests;
  for (const BadBytes& c : cases) {
    provinces += "<provinces>" + c.bytes + "</provinces>";
    requests += "<certificateRequests><caCerts>" + c.bytes + "</caCerts><subjectDn>" + c.bytes +
                "</subjectDn></certificateRequests>";
  }
  const ws::CallResult result =
      CallAnsweredWith(ReturnEnvelope("<responseCode>0</responseCode>" + provinces + requests));
  ASSERT_TRUE(result.accepted());
  ASSERT_EQ(result.response->provinces.size(), cases.size());
  ASSERT_EQ(result.response->certificateRequests.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_TRUE(result.response->provinces[i] == cases[i].read);
    const ws::CertificateRequest& request = result.response->certificateRequests[i];
    EXPECT_TRUE(request.caCerts == std::vector<std::wstring>{cases[i].read});
    EXPECT_TRUE(request.subjectDn == cases[i].read);
  }
}

// The answer's bytes come in pieces of one to three bytes, so that a sequence or a reference is split
// between two reads from the connection: the text reads the same.
TEST_F(AnswerTextTest, ASequenceSplitBetweenReadsReadsTheSame) {
  std::string message;
  std::wstring read;
  for (const BadBytes& c : AllBadTexts()) {
    message += c.bytes + "|";
    read += c.read + L"|";
  }
  for (std::size_t size : {1u, 2u, 3u}) {
    SCOPED_TRACE(size);
    m_service.Enqueue(ws::Operation::GetTokenInfo, testsvc::Answer::Raw(Chunked(Refusal(message), size)));
    const ws::CallResult result = CallOnce(ws::Operation::GetTokenInfo);
    ASSERT_TRUE(result.refused());
    EXPECT_TRUE(result.response->responseMessage == read);
  }
}

// An answer that declares itself Latin-1 is read as the runtime reads one: each byte a character; NUL
// and references to no character are still U+FFFD.
TEST_F(AnswerTextTest, ALatinOneAnswerReadsEachByteAsACharacter) {
  std::string body = Refusal(std::string("caf\xE9 \xED\xA0\x80\0&#xD800;.", 18));
  body.replace(0, body.find("?>"), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"");
  const ws::CallResult result = CallAnsweredWith(body);
  ASSERT_TRUE(result.refused());
  EXPECT_TRUE(result.response->responseMessage == L"caf\u00E9 \u00ED\u00A0\u0080\uFFFD\uFFFD.");
}

}  // namespace
}  // namespace wstest
