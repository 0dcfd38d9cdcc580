// The requestCertificate call of the request pages against the loopback service: the record sent and
// what each kind of answer shows.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/lang_text.h"
#include "flows/certificate_request_call.h"
#include "tests/ws/service_fixture.h"

namespace {

// Records what the call shows and how often it waited, and calls without a wait window.
class RecordingHost : public CertificateRequestHost {
 public:
  // One message the call put up: which Show method was used, and its text. Both are compared
  // together, so a test checks the kind and the wording at once.
  struct Shown {
    std::string kind;
    std::wstring text;
    bool operator==(const Shown&) const = default;
  };

  void ShowError(const std::wstring& text) override { shown.push_back({"error", text}); }
  void ShowInformation(const std::wstring& text) override { shown.push_back({"information", text}); }
  void ShowWarning(const std::wstring& text) override { shown.push_back({"warning", text}); }
  void ShowNotice(const std::wstring& html) override { shown.push_back({"notice", html}); }
  void SessionLoggedOut() override {}
  // Counts each wait, then hands the same operation, request and reporting straight to the
  // service, so the tests get the loopback service's real answers with no wait window.
  ws::CallResult CallWhileWaiting(ws::ServiceContext& service, ws::Operation operation,
                                  const ws::TokenWsRequest& request, ws::Reporting reporting) override {
    ++waits;
    return service.Call(operation, request, reporting);
  }

  std::vector<Shown> shown;
  int waits = 0;
};

class CertificateRequestCallTest : public wstest::ServiceTest {
 protected:
  // Builds a call to the loopback service's endpoint for the test token's serial. The two language
  // keys are the warning shown when the service cannot be reached and the information shown on
  // acceptance, as EachAnswerShowsItsOwnText shows.
  CertificateRequestCall Call(CertificateRequestMembers members) const {
    return {m_service.endpoint(), wstest::kTokenSerial, std::move(members), L"276=", L"270="};
  }

  RecordingHost host;
};

TEST_F(CertificateRequestCallTest, SendsOnlyTheMembersTheCallerSet) {
  CertificateRequestMembers renewal;
  renewal.type = RENEWAL;
  renewal.subjectDn = L"CN=An\\, B,C=VN";
  renewal.certType = L"STAFF";
  renewal.generateNewKeyPair = true;
  renewal.oldSerialNumber = L"009A0F";
  renewal.thumbprint = L"AB12";
  renewal.certificationProfileId = 42;
  EXPECT_EQ(RequestCertificate(host, Call(renewal)), CertificateRequestOutcome::Accepted);

  // The loopback service keeps each request it received for this operation, parsed into fields, so
  // the test checks what was actually sent.
  const auto received = m_service.requests(ws::Operation::RequestCertificate);
  ASSERT_EQ(received.size(), 1u);
  ASSERT_TRUE(received[0].fields);
  const ws::TokenWsRequest& request = *received[0].fields;
  ASSERT_EQ(request.certificateRequests.size(), 1u);
  // Each member set on the renewal arrives unchanged: the type as the text RENEWAL, and the old
  // serial as written, upper case and with its leading zeros. Because == compares the whole
  // record, any member left unset must also arrive unset.
  ws::CertificateRequest expected;
  expected.type = L"RENEWAL";
  expected.subjectDn = L"CN=An\\, B,C=VN";
  expected.certType = L"STAFF";
  expected.generateNewKeyPair = true;
  expected.oldSerialNumber = L"009A0F";
  expected.thumbprint = L"AB12";
  expected.certificationProfileId = 42;
  EXPECT_EQ(request.certificateRequests[0], expected);
  ASSERT_TRUE(request.tokenInfo);
  EXPECT_EQ(request.tokenInfo->tokenSn, std::wstring(wstest::kTokenSerial));
  const std::string code = wstest::ExpectedAuthenticationCode();
  EXPECT_EQ(request.authenticationCode, std::wstring(code.begin(), code.end()));
  // A certificate request sends no customer info and no OTP.
  EXPECT_TRUE(request.customerInfo.empty());
  EXPECT_FALSE(request.otp);
  // One call, one wait.
  EXPECT_EQ(host.waits, 1);

  // The registration's contract contacts and the change's authority travel the same way.
  CertificateRequestMembers registration;
  // The registration leaves its type unset, and it is sent as ISSUE.
  registration.subjectDn = L"CN=X";
  registration.certType = L"PERSONAL";
  registration.backupKeyEnabled = true;
  registration.phoneContract = L"0903";
  registration.emailContract = L"a@b.vn";
  CertificateRequestMembers change;
  change.type = CHANGE_INFO;
  change.certType = L"ENTERPRISE";
  change.caName = L"Demo CA";
  RequestCertificate(host, Call(registration));
  RequestCertificate(host, Call(change));
  const auto all = m_service.requests(ws::Operation::RequestCertificate);
  ASSERT_EQ(all.size(), 3u);
  // CertificateRequestRecord builds the same record that the call sends, so the registration is
  // compared with it whole.
  EXPECT_EQ(all[1].fields->certificateRequests.at(0), CertificateRequestRecord(registration));
  EXPECT_EQ(all[1].fields->certificateRequests.at(0).type, L"ISSUE");
  EXPECT_EQ(all[1].fields->certificateRequests.at(0).phoneContract, L"0903");
  EXPECT_EQ(all[2].fields->certificateRequests.at(0).type, L"CHANGE_INFO");
  EXPECT_EQ(all[2].fields->certificateRequests.at(0).caName, L"Demo CA");
  // The change sets no profile id, so none is sent.
  EXPECT_FALSE(all[2].fields->certificateRequests.at(0).certificationProfileId);
}

TEST_F(CertificateRequestCallTest, EachAnswerShowsItsOwnText) {
  using Outcome = CertificateRequestOutcome;
  using Shown = RecordingHost::Shown;
  // The service answers, but with a response code other than acceptance and no text; the call
  // still counts this as a refusal and shows an empty error.
  ws::TokenWsResponse silentRefusal;
  silentRefusal.responseCode = 5;
  const struct {
    const char* name;
    testsvc::Answer answer;
    Outcome outcome;
    std::vector<Shown> shown;
  } cases[] = {
      {"dropped", testsvc::Answer::Drop(), Outcome::TransportFailure, {{"warning", LangText(L"276=")}}},
      {"fault", testsvc::Answer::Fault(testsvc::SoapVersion::Soap11, "SOAP-ENV:Server", "down"),
       Outcome::TransportFailure, {{"warning", LangText(L"276=")}}},
      {"no return", testsvc::Answer::WithoutReturn(), Outcome::WithoutReturn, {}},
      {"refused", testsvc::Answer::Refused(3, L"Chứng thư đang chờ"), Outcome::Refused,
       {{"error", L"Chứng thư đang chờ"}}},
      {"refused without text", testsvc::Answer::Accepted(silentRefusal), Outcome::Refused, {{"error", L""}}},
      {"accepted", testsvc::Answer::Accepted(), Outcome::Accepted, {{"information", LangText(L"270=")}}},
  };
  CertificateRequestMembers renewal;
  renewal.type = RENEWAL;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.shown.clear();
    // Each queued answer serves only the next RequestCertificate call.
    m_service.Enqueue(ws::Operation::RequestCertificate, c.answer);
    EXPECT_EQ(RequestCertificate(host, Call(renewal)), c.outcome);
    EXPECT_EQ(host.shown, c.shown);
  }
  // Checked after every case, including both refusals, so no case reached the fixture's refusal
  // list.
  EXPECT_TRUE(m_refusals.empty());  // the refusal is the page's to show, once
}

}  // namespace
