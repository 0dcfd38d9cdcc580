// The prepared-request worker: getRequest with an authentication code and its entries in order.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/sync/prepared_requests.h"
#include "core/lang_text.h"
#include "platform/text_convert.h"
#include "tests/sync/sync_fixture.h"

namespace synctest {
namespace {

using Kinds = std::vector<std::string>;

// Sent as the otp of getRequest, as the first test checks.
constexpr wchar_t kAuthCode[] = L"20240517";

class PreparedRequestsTest : public SyncTest {
 protected:
  // Every test needs the started token, whose serial Fetch passes to the worker.
  void SetUp() override { StartToken(); }

  // Queues the one answer that the next getRequest receives, then runs the worker with the token
  // serial, the service endpoint and the code, and returns its result.
  int Fetch(testsvc::Answer answer) {
    service.Enqueue(ws::Operation::GetRequest, std::move(answer));
    return RunPreparedRequests({Utf8ToWide(token.serial), service.endpoint(), kAuthCode}, ui, ui);
  }

  static ws::CertificateRequest PreparedIssue() {
    ws::CertificateRequest request;
    request.type = L"ISSUE";
    request.certificate = L"   ";  // blank: not a delivered certificate
    request.sessionId = L"S-7";
    request.subjectDn = L"CN=Holder";
    request.phoneContract = L"0901";
    request.emailContract = L"h@example.vn";
    request.certificationProfileId = 4;
    request.keysize = 2048;
    return request;
  }
};

TEST_F(PreparedRequestsTest, TwoEntriesAreHandledInTheServicesOrder) {
  const auto old = AddCertifiedKeyPair("C1", "0101");
  // A key with no certificate; the service issues one for it under request id 71, so the entry
  // delivers a certificate to install.
  const auto fresh = bed.AddKeyPair(token, {.containerName = "C2", .withCertificate = false});
  const testsvc::IssuedCertificate issued =
      service.certificates().IssueForKey(fresh.key.get(), {{"CN", "KW Issued"}}, 71);
  ws::CertificateRequest delivered = testsvc::CertificateDesk::ToAnswer(issued);
  delivered.type = L"ISSUE";
  delivered.sessionId = L"S-6";  // a certificate makes it an installation only
  delivered.certType = L"ENTERPRISE";
  delivered.deleteOldCertficate = true;
  // Together with deleteOldCertficate, this thumbprint names the certificate to remove once the
  // new one is installed.
  delivered.thumbprint = ThumbprintOf(old.certificate.get());
  ws::TokenWsResponse answer;
  answer.certificateRequests = {delivered, PreparedIssue()};

  EXPECT_EQ(Fetch(testsvc::Answer::Accepted(answer)), 0);

  // The entries are handled in the order the service sent them. First the delivered certificate is
  // confirmed and message 58= is shown, then the prepared issue opens its page. The wait events
  // surround the fetch.
  EXPECT_EQ(ui.Kinds(), (Kinds{"wait", "wait-open", "wait-close", "page:confirm-certificate", "message",
                               "clear-no-certificate", "ensure-profiles", "page:issue", "state",
                               "clear-no-certificate"}));
  EXPECT_EQ(ui.Of("message")[0].text, LangText(L"58="));
  EXPECT_EQ(ui.enrolments.at(0).sessionId, L"S-7");

  const auto fetched = Received(ws::Operation::GetRequest);
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_EQ(fetched[0].otp, kAuthCode);
  const auto reports = Received(ws::Operation::SetStatusInfo);
  ASSERT_EQ(reports.size(), 1u);
  ws::CertificateRequest expected;
  expected.requestId = 71;  // nothing is signed here
  EXPECT_EQ(reports[0].certificateRequests, (std::vector<ws::CertificateRequest>{expected}));
  // Only the issued certificate remains, so the old one named by the thumbprint has been removed.
  EXPECT_EQ(CertificatesOnToken(), (std::vector<std::string>{issued.der}));
}

TEST_F(PreparedRequestsTest, EntriesWithoutASessionOrOfAnotherTypeArePassedOver) {
  ws::CertificateRequest noSession = PreparedIssue();
  noSession.sessionId.reset();
  ws::CertificateRequest renewal = PreparedIssue();
  renewal.type = L"RENEWAL";
  ws::CertificateRequest untyped = PreparedIssue();
  untyped.type.reset();
  ws::TokenWsResponse answer;
  answer.certificateRequests = {noSession, renewal, untyped};

  Fetch(testsvc::Answer::Accepted(answer));

  // Only the wait events appear: no entry opens a page or shows a message.
  EXPECT_EQ(ui.Kinds(), (Kinds{"wait", "wait-open", "wait-close"}));
}

TEST_F(PreparedRequestsTest, AFailedFetchShows305AndARefusalTheServicesMessage) {
  const struct {
    const char* name;
    testsvc::Answer answer;
    std::wstring shown;
  } cases[] = {
      {"transport failure", testsvc::Answer::HttpError(502), LangText(L"305=")},
      {"SOAP fault", testsvc::Answer::Fault(testsvc::SoapVersion::Soap11, "SOAP-ENV:Server", "down"), LangText(L"305=")},
      {"refusal", testsvc::Answer::Refused(3, L"Unknown code"), L"Unknown code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Events are cleared for each case so that each one expects exactly one message.
    ui.events.clear();
    Fetch(c.answer);
    ASSERT_EQ(ui.Of("message").size(), 1u);
    EXPECT_EQ(ui.Of("message")[0].text, c.shown);
    EXPECT_EQ(ui.Of("message")[0].icon, MB_ICONERROR);
  }
  ui.events.clear();
  // An answer without a return value shows no message and opens nothing.
  Fetch(testsvc::Answer::WithoutReturn());
  EXPECT_EQ(ui.Kinds(), (Kinds{"wait", "wait-open", "wait-close"}));
}

}  // namespace
}  // namespace synctest
