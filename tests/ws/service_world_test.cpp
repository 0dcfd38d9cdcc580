// The service's world kept in a state file across its starts, on the demo's scenario: what the holder
// carried out stays done, issued certificates keep the subscriber's record and contacts, contacts sent
// stay, and queued requests follow the certificate that replaced the one they name.
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text_convert.h"
#include "tests/support/build_values.h"
#include "tests/support/demo_scenario.h"
#include "tests/support/temp_dir.h"
#include "tests/ws/service_fixture.h"

// Declared here for the posix_spawn call below, which hands it on so the child process gets the
// same environment as the test.
extern char** environ;

namespace wstest {
namespace {


// The demo certificate as the demo's scenario describes it.
constexpr wchar_t kDemoSerial[] = L"5A11D0";
// Handed to DemoScenario on every start; checks compare the thumbprints the service sends back
// with its wide form.
constexpr char kDemoThumbprint[] = "0123456789ABCDEF0123456789ABCDEF01234567";
// The scenario's contacts for the demo certificate; cases that send none expect them to carry over
// unchanged, replacements included.
constexpr wchar_t kDemoPhone[] = L"0912345678";
constexpr wchar_t kDemoEmail[] = L"an.nguyen@demo.example";

// What sendCsr delivered: the serial and the certHashToSign of the first certificate in the
// answer, or two empty strings when the call was refused or delivered nothing.
struct Issued {
  std::wstring serial;
  std::wstring thumbprint;
};

// The defaulted == lets EXPECT_EQ compare a pair at once and print both sides on a mismatch.
struct Contacts {
  std::wstring phone;
  std::wstring email;
  bool operator==(const Contacts&) const = default;
};

// One start of the service on the demo's scenario and the world's state file, trusted by the client.
class ServiceStart {
 public:
  // The scenario is loaded before KeepWorld takes the state file, and a state file that holds no
  // world makes construction throw, as the second test expects. The CA bundle is rewritten and
  // CaBundlePath reset on every start, so the client trusts this start's service and not the last
  // one's.
  ServiceStart(const std::filesystem::path& stateFile, testing_support::TestEnvironment& environment)
      : m_service(testsvc::LoopbackService::Options{kServiceNamespace}) {
    m_service.Load(testing_support::DemoScenario(kDemoThumbprint));
    m_service.KeepWorld(stateFile);
    const auto caBundle = environment.dir() / "world-service-ca.pem";
    testing_support::WriteFile(caBundle, m_service.caCertificatePem());
    environment.Set("CaBundlePath", caBundle.string());
  }

  testsvc::LoopbackService& service() { return m_service; }

  // Each helper call runs on its own fresh ServiceContext for the fixture's token serial.
  ws::CallResult Call(ws::Operation operation, const ws::TokenWsRequest& request = {}) {
    return ws::ServiceContext(m_service.endpoint(), kTokenSerial).Call(operation, request);
  }

  // The requests getTokenInfo queues for the token.
  std::vector<ws::CertificateRequest> Queued() {
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value; a
    // refusal yields an empty list, so the caller's size check fails instead of the response being
    // read.
    const ws::CallResult answer = Call(ws::Operation::GetTokenInfo);
    EXPECT_TRUE(answer.accepted());
    return answer.accepted() ? answer.response->certificateRequests : std::vector<ws::CertificateRequest>{};
  }

  std::vector<int> QueuedIds() {
    std::vector<int> ids;
    // A request without an id shows as 0, so it still appears in the compared list.
    for (const ws::CertificateRequest& queued : Queued()) ids.push_back(queued.requestId.value_or(0));
    return ids;
  }

  // sendCsr of a new key for the record; the certificate the service issued for it.
  Issued Issue(ws::CertificateRequest record) {
    // A new key for every call, so each sendCsr carries a CSR of its own.
    const ossl::PKey key = testpki::MakeRsaKey(1024);
    record.csr = MakeCsr(key.get());
    ws::TokenWsRequest request;
    request.certificateRequests.push_back(std::move(record));
    const ws::CallResult answer = Call(ws::Operation::SendCsr, request);
    EXPECT_TRUE(answer.accepted());
    // Empty serial and thumbprint when nothing was issued; the later lookups by them then fail on
    // their own checks.
    if (!answer.accepted() || answer.response->certificateRequests.empty()) return {};
    const ws::CertificateRequest& delivered = answer.response->certificateRequests.front();
    return {delivered.serialNumber.value_or(L""), delivered.certHashToSign.value_or(L"")};
  }

  // setStatusInfo for a request carried out; true when the service took it.
  bool Report(int requestId) {
    ws::TokenWsRequest request;
    // A record holding only the request id.
    request.certificateRequests.emplace_back().requestId = requestId;
    return Call(ws::Operation::SetStatusInfo, request).accepted();
  }

  // Issued and reported, as the holder's confirmation of a queued request does.
  Issued CarryOut(const ws::CertificateRequest& record) {
    // Issued first and reported after: the "issued but never reported" case shows that issuing
    // alone replaces nothing.
    const Issued issued = Issue(record);
    EXPECT_TRUE(Report(record.requestId.value_or(0)));
    return issued;
  }

  std::vector<ws::CustomerInfo> ContactRecords(const std::wstring& serial) {
    ws::TokenWsRequest request;
    request.customerInfo.emplace_back().serialNumber = serial;
    const ws::CallResult answer = Call(ws::Operation::GetCustomerInfo, request);
    EXPECT_TRUE(answer.accepted());
    return answer.accepted() ? answer.response->customerInfo : std::vector<ws::CustomerInfo>{};
  }

  Contacts ContactsOf(const std::wstring& serial) {
    const std::vector<ws::CustomerInfo> records = ContactRecords(serial);
    // Not exactly one record: the count goes into the phone field (for example "(0 records)"), so
    // a failed comparison shows how many came back.
    if (records.size() != 1) return {L"(" + std::to_wstring(records.size()) + L" records)", L""};
    return {records[0].phone.value_or(L""), records[0].email.value_or(L"")};
  }

  void SendContacts(const std::wstring& serial, const Contacts& contacts) {
    ws::TokenWsRequest request;
    // Both fields are assigned even when empty, so an empty string is sent instead of being left
    // out.
    ws::CustomerInfo& record = request.customerInfo.emplace_back();
    record.serialNumber = serial;
    record.phone = contacts.phone;
    record.email = contacts.email;
    EXPECT_TRUE(Call(ws::Operation::SetCustomerInfo, request).accepted());
  }

  std::vector<ws::CertificateInfo> TypesOf(const std::wstring& thumbprint) {
    ws::TokenWsRequest request;
    request.certificateRequests.emplace_back().thumbprint = thumbprint;
    const ws::CallResult answer = Call(ws::Operation::GetCertificateTypes, request);
    EXPECT_TRUE(answer.accepted());
    return answer.accepted() ? answer.response->certificateInfos : std::vector<ws::CertificateInfo>{};
  }

 private:
  testsvc::LoopbackService m_service;
};

// The sendCsr record of a queued request, as the program sends it.
ws::CertificateRequest Replacing(const ws::CertificateRequest& queued) {
  // Only the fields that name the request and its subject are copied. The CSR is added by Issue,
  // and no contacts are copied, so any contacts a replacement ends up with come from the service's
  // own record.
  ws::CertificateRequest record;
  record.type = queued.type;
  record.requestId = queued.requestId;
  record.sessionId = queued.sessionId;
  record.oldSerialNumber = queued.oldSerialNumber;
  record.subjectDn = queued.subjectDn;
  record.certType = queued.certType;
  return record;
}

// The returned reference points into the given vector, which must outlive its use; with a
// temporary from Queued() that holds only until the end of the full expression, long enough for
// Replacing to copy it. An id that is not queued throws, ending the test with gtest's report of
// the exception.
const ws::CertificateRequest& QueuedWithId(const std::vector<ws::CertificateRequest>& queued, int requestId) {
  const auto found = std::find_if(queued.begin(), queued.end(),
                                  [&](const ws::CertificateRequest& request) { return request.requestId == requestId; });
  if (found == queued.end()) throw std::runtime_error("request " + std::to_string(requestId) + " is not queued");
  return *found;
}

// An ISSUE with no old serial that carries its own subject and contacts; its id is none of the
// queued ones (7101, 7201, 7202).
ws::CertificateRequest NewRegistration() {
  ws::CertificateRequest record;
  record.type = L"ISSUE";
  record.requestId = 7001;
  record.certType = L"STAFF";
  record.subjectDn = L"CN=Tran Thi Binh, C=VN";
  record.phoneContract = L"0903123456";
  record.emailContract = L"binh.tran@demo.example";
  return record;
}

class ServiceWorldTest : public ServiceTest {
 protected:
  // Declared before m_stateFile so the directory exists when the path is built from it.
  testing_support::TempDir m_files;
  const std::filesystem::path m_stateFile = m_files / "world.json";
};

TEST_F(ServiceWorldTest, WhatTheHolderDidHoldsOnTheNextStart) {
  // What one start's steps issued, for the next start's checks.
  struct Kept {
    Issued first;
    Issued second;
  };
  struct Case {
    const char* name;
    std::function<void(ServiceStart&, Kept&)> firstStart;
    std::function<void(ServiceStart&, const Kept&)> nextStart;
  };
  // Widened once, for comparison with the wide fields of the answers.
  const std::wstring demoThumbprint = Utf8ToWide(kDemoThumbprint);
  const Case cases[] = {
      {"nothing done: the same requests come again, on the demo certificate and its contacts",
       [](ServiceStart&, Kept&) {},
       [&](ServiceStart& start, const Kept&) {
         const auto queued = start.Queued();
         ASSERT_EQ(queued.size(), 3u);
         EXPECT_EQ(queued[0].oldSerialNumber, kDemoSerial);
         EXPECT_EQ(queued[1].thumbprintOldCert, demoThumbprint);
         EXPECT_EQ(start.ContactsOf(kDemoSerial), (Contacts{kDemoPhone, kDemoEmail}));
         const auto types = start.TypesOf(demoThumbprint);
         ASSERT_EQ(types.size(), 1u);
         EXPECT_EQ(types[0].certType, L"PERSONAL");
         // An unknown serial gives an empty list rather than a refusal.
         EXPECT_TRUE(start.ContactRecords(L"ABCDEF").empty()) << "a certificate the world does not know";
       }},
      {"a request reported done is not queued again; the others are",
       [](ServiceStart& start, Kept&) { EXPECT_TRUE(start.Report(7201)); },
       [](ServiceStart& start, const Kept&) { EXPECT_EQ(start.QueuedIds(), (std::vector<int>{7101, 7202})); }},
      {"a report the service refused leaves the request queued",
       [](ServiceStart& start, Kept&) {
         // The next setStatusInfo is refused with code 5, so the world must not count 7201 as
         // done.
         start.service().Enqueue(ws::Operation::SetStatusInfo, testsvc::Answer::Refused(5, L"later"));
         EXPECT_FALSE(start.Report(7201));
       },
       [](ServiceStart& start, const Kept&) { EXPECT_EQ(start.QueuedIds(), (std::vector<int>{7101, 7201, 7202})); }},
      {"a replacement issued but never reported replaces nothing: the requests come again on the old one",
       [](ServiceStart& start, Kept& kept) { kept.first = start.Issue(Replacing(QueuedWithId(start.Queued(), 7201))); },
       [&](ServiceStart& start, const Kept& kept) {
         const auto queued = start.Queued();
         ASSERT_EQ(queued.size(), 3u);
         EXPECT_EQ(queued[0].oldSerialNumber, kDemoSerial);
         // The request still names the demo certificate, because the unreported certificate
         // replaced nothing.
         EXPECT_EQ(queued[2].thumbprint, demoThumbprint);
         // Even unreported, the issued certificate is known, with the demo's contacts.
         EXPECT_EQ(start.ContactsOf(kept.first.serial), (Contacts{kDemoPhone, kDemoEmail}));
       }},
      {"a replacement carried out keeps the subscriber's record and contacts, and the queued requests follow it",
       [](ServiceStart& start, Kept& kept) { kept.first = start.CarryOut(Replacing(QueuedWithId(start.Queued(), 7201))); },
       [&](ServiceStart& start, const Kept& kept) {
         const auto queued = start.Queued();
         ASSERT_EQ(queued.size(), 2u);
         // With 7201 done, the two requests left (7101 and 7202, in that order) now name the
         // replacement.
         EXPECT_EQ(queued[0].type, L"CHANGE_INFO");
         EXPECT_EQ(queued[0].oldSerialNumber, kept.first.serial);
         EXPECT_EQ(queued[1].type, L"COMPENSATION");
         EXPECT_EQ(queued[1].oldSerialNumber, kept.first.serial);
         EXPECT_EQ(queued[1].thumbprint, kept.first.thumbprint);
         EXPECT_EQ(start.ContactsOf(kept.first.serial), (Contacts{kDemoPhone, kDemoEmail}));
         const auto types = start.TypesOf(kept.first.thumbprint);
         ASSERT_EQ(types.size(), 1u);
         EXPECT_EQ(types[0].serialNumber, kept.first.serial);
         EXPECT_EQ(types[0].thumbprint, kept.first.thumbprint);
         EXPECT_EQ(types[0].certType, L"PERSONAL");
         EXPECT_EQ(types[0].certificationId, 1001);
         EXPECT_EQ(types[0].subjectDn, L"CN=Nguyen Van An, O=ZEL Demo, L=Ha Noi, C=VN");
         EXPECT_EQ(types[0].emailContract, kDemoEmail);
       }},
      {"the renewal and then the compensation: the queued change follows to the last replacement",
       [](ServiceStart& start, Kept& kept) {
         const auto queued = start.Queued();
         // Both records are taken from the one list fetched before either was carried out, so 7202
         // still names the demo certificate.
         kept.first = start.CarryOut(Replacing(QueuedWithId(queued, 7201)));
         // Both were queued on the demo certificate: the compensation replaces it once more.
         kept.second = start.CarryOut(Replacing(QueuedWithId(queued, 7202)));
       },
       [](ServiceStart& start, const Kept& kept) {
         const auto queued = start.Queued();
         ASSERT_EQ(queued.size(), 1u);
         EXPECT_EQ(queued[0].requestId, 7101);
         // 7101 follows two replacements and names the last one.
         EXPECT_EQ(queued[0].oldSerialNumber, kept.second.serial);
         EXPECT_EQ(start.ContactsOf(kept.second.serial), (Contacts{kDemoPhone, kDemoEmail}));
       }},
      {"contacts sent stay, and pass to a replacement issued after",
       [](ServiceStart& start, Kept& kept) {
         start.SendContacts(kDemoSerial, {L"0987654321", L"an@new.example"});
         kept.first = start.CarryOut(Replacing(QueuedWithId(start.Queued(), 7201)));
         // Sent after the replacement, so only the replacement's contacts change; the demo serial
         // keeps those sent first.
         start.SendContacts(kept.first.serial, {L"0911111111", L"an@newer.example"});
       },
       [](ServiceStart& start, const Kept& kept) {
         EXPECT_EQ(start.ContactsOf(kDemoSerial), (Contacts{L"0987654321", L"an@new.example"}));
         EXPECT_EQ(start.ContactsOf(kept.first.serial), (Contacts{L"0911111111", L"an@newer.example"}));
       }},
      {"contacts sent for a certificate the world did not know make it known",
       [](ServiceStart& start, Kept&) { start.SendContacts(L"5A11D1", {L"0922222222", L"spare@demo.example"}); },
       [](ServiceStart& start, const Kept&) {
         // Sent as "5A11D1" and looked up in lower case: a serial's hex letters are matched
         // regardless of case.
         EXPECT_EQ(start.ContactsOf(L"5a11d1"), (Contacts{L"0922222222", L"spare@demo.example"}));
       }},
      {"a new registration takes its record and contacts from the request and replaces nothing",
       [](ServiceStart& start, Kept& kept) { kept.first = start.CarryOut(NewRegistration()); },
       [](ServiceStart& start, const Kept& kept) {
         EXPECT_EQ(start.ContactsOf(kept.first.serial), (Contacts{L"0903123456", L"binh.tran@demo.example"}));
         const auto types = start.TypesOf(kept.first.thumbprint);
         ASSERT_EQ(types.size(), 1u);
         EXPECT_EQ(types[0].certType, L"STAFF");
         EXPECT_EQ(types[0].subjectDn, L"CN=Tran Thi Binh, C=VN");
         EXPECT_EQ(types[0].emailContract, L"binh.tran@demo.example");
         // The registration replaced nothing, so the queue still names the demo certificate.
         EXPECT_EQ(start.Queued().at(0).oldSerialNumber, kDemoSerial);
       }},
      {"a certificate issued on the next start takes a serial of its own",
       [](ServiceStart& start, Kept& kept) { kept.first = start.Issue(NewRegistration()); },
       [](ServiceStart& start, const Kept& kept) {
         const Issued next = start.Issue(NewRegistration());
         // The serials are parsed as hex numbers, so the comparison is by value and not by text;
         // an empty serial from a failed Issue makes std::stoul throw, which fails the case.
         EXPECT_GT(std::stoul(WideToUtf8(next.serial), nullptr, 16), std::stoul(WideToUtf8(kept.first.serial), nullptr, 16));
       }},
  };
  // Each case starts with no state file, that is, from the scenario's world. The first start lives
  // in its own block and is destroyed before the next start opens the same file, so the two
  // services never run at the same time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(m_stateFile);
    Kept kept;
    {
      ServiceStart first(m_stateFile, m_environment);
      c.firstStart(first, kept);
    }
    ServiceStart next(m_stateFile, m_environment);
    c.nextStart(next, kept);
  }
}

// A state file that holds no world stops the start with its name, and the program ends with it; a
// missing one is a new world, written at once.
TEST_F(ServiceWorldTest, AStateFileThatHoldsNoWorldIsRefusedByName) {
  // From an empty file and cut-off JSON to well-formed JSON of the wrong shape.
  const char* broken[] = {
      "",
      "{\"certificates\": [",
      "[]",
      R"({"certificates": 5, "doneRequests": []})",
      R"({"certificates": [{"thumbprint": "AB"}], "doneRequests": []})",
      R"({"certificates": [], "doneRequests": ["7201"]})",
  };
  for (const char* content : broken) {
    SCOPED_TRACE(content);
    testing_support::WriteFile(m_stateFile, content);
    try {
      ServiceStart start(m_stateFile, m_environment);
      // Reached only when the constructor did not throw.
      ADD_FAILURE() << "the start went on";
    } catch (const std::runtime_error& error) {
      // The message must name the state file's path.
      EXPECT_NE(std::string(error.what()).find(m_stateFile.string()), std::string::npos) << error.what();
    }
    // A refused file is not overwritten.
    EXPECT_EQ(testing_support::ReadFile(m_stateFile), content) << "the file is left as it was";
  }

  std::filesystem::remove(m_stateFile);
  {
    // A missing file is written at once, before any call is made.
    ServiceStart start(m_stateFile, m_environment);
    ASSERT_TRUE(std::filesystem::exists(m_stateFile));
  }
  ServiceStart again(m_stateFile, m_environment);
  // The file just written reads back as the scenario's world.
  EXPECT_EQ(again.ContactsOf(kDemoSerial), (Contacts{kDemoPhone, kDemoEmail}));

  // The program: the error on its standard error stream, and a failing exit.
  testing_support::WriteFile(m_stateFile, "{");
  // The service program's path, fixed by the build.
  const std::string program = KW_TEST_SERVICE_PROGRAM;
  const std::string errors = (m_files / "errors.txt").string();
  std::vector<std::string> arguments = {program, "--scenario",
                                        std::string(KW_SOURCE_DIR) + "/testbed/service/scenarios/example.json",
                                        "--namespace", kServiceNamespace, "--world", m_stateFile.string()};
  std::vector<char*> argv;
  // argv points into the strings of arguments, which must outlive the spawn; data() is non-const
  // because posix_spawn takes char* pointers, and the list ends with the null pointer the call
  // requires.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // The child's standard error goes to a new or truncated file, so the check reads only this run's
  // output.
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program.c_str(), &files, nullptr, argv.data(), environ), 0);
  // Done once posix_spawn has returned, since the actions are only needed for that call.
  posix_spawn_file_actions_destroy(&files);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The program must have exited normally with status 1, not been stopped by a signal.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  const std::string said = testing_support::ReadFile(errors);
  // The error line starts with the program's name and then the state file's path.
  EXPECT_NE(said.find("kw-test-service: " + m_stateFile.string()), std::string::npos) << said;
}

}  // namespace
}  // namespace wstest
