/*
 * Tests run the automatic and manual update checks against the loopback service that the fixture
 * fills, and judge each run by four things: the result it returns, the events the recording view
 * collects, the files left in the private folder and the requests the service recorded. The
 * automatic check reports nothing unless no newer version is published. The manual check queries
 * the updater's size, asks the holder, then downloads and verifies. A verified download sets the
 * ready flag, which StartUpdaterWhenReady consumes to start the marker program. Closing a
 * DownloadSession ends the transfer under way and every later query on it.
 */
#include "update/update_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "core/lang_format_keys.h"
#include "tests/platform/raw_https_server.h"
#include "tests/support/condition_wait.h"
#include "tests/update/update_fixture.h"
#include "update/update_runs.h"
#include "update/updater_file.h"

namespace updatetest {
namespace {

using update::CheckResult;
using update::SizeResult;

// Each run helper makes a fresh DownloadSession, so a session closed by one run cannot end the
// next; m_view and m_ready are shared within a test, so events pile up across its runs.
class CheckTest : public UpdateTest {
 protected:
  CheckResult RunAutomatic(const std::string& ownVersion = "1.0.2.5") {
    update::DownloadSession session;
    return update::RunAutomaticCheck(session, {base(), ownVersion}, m_view, m_ready);
  }
  update::ManualResult RunManual(const std::string& baseUrl, const std::string& ownVersion = "1.0.2.5") {
    update::DownloadSession session;
    return update::RunManualCheck(session, {baseUrl, ownVersion}, m_view, m_ready);
  }

  // True while either the updater or its signature remains, so false proves a failed verification
  // left neither behind.
  bool UpdaterFilesExist() const {
    return std::filesystem::exists(PrivateFolder() + "zel_rar11_v1_mgr_update.exe") ||
           std::filesystem::exists(PrivateFolder() + "zel_rar11_v1_mgr_update.exe.p7s");
  }

  RecordingView m_view;
  std::atomic<bool> m_ready{false};
};

TEST_F(CheckTest, AutomaticCheckOnPublishedVersions) {
  struct Case {
    const char* published;
    CheckResult expected;
  };
  const Case cases[] = {
      {"1.0.2.7", CheckResult::kDownloaded},   {"1.0.3", CheckResult::kDownloaded},
      {"1..0.3", CheckResult::kDownloaded},    {"1.0.2.5", CheckResult::kNoUpdate},
      {"1.0.2.4", CheckResult::kNoUpdate},     {"0.0.0.1", CheckResult::kNoUpdate},
      {"1.0.2.7\r\n", CheckResult::kNoUpdate}, {"1.0.2.7.1", CheckResult::kNoUpdate},
      {".0.5", CheckResult::kInvalidVersion},  {"1.2.3.4", CheckResult::kInvalidVersion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.published);
    // Drops the previous case's download, so the exists check below sees only this case's file.
    std::filesystem::remove(PrivateFolder() + "zel_rar11_v1_mgr_update.exe");
    // Reset clears the recorded requests, which keeps the request count at the end of the loop per
    // case; the updater must then be published again.
    m_service.Reset();
    PublishSignedUpdater();
    PublishVersion(c.published);
    // A fresh view, session and flag for each case, so the events and the ready signal belong to
    // this case alone.
    RecordingView view;
    update::DownloadSession session;
    std::atomic<bool> ready{false};
    EXPECT_EQ(update::RunAutomaticCheck(session, {base(), "1.0.2.5"}, view, ready), c.expected);
    EXPECT_EQ(ready, c.expected == CheckResult::kDownloaded);
    EXPECT_EQ(std::filesystem::exists(PrivateFolder() + "zel_rar11_v1_mgr_update.exe"),
              c.expected == CheckResult::kDownloaded);
    if (c.expected == CheckResult::kNoUpdate) {
      EXPECT_EQ(view.events(), (std::vector<std::wstring>{Event(L"size:", L"22="), Event(L"status:", L"19=")}));
      // A run that finds no update leaves its session closed.
      EXPECT_FALSE(session.IsOpen());
    } else {
      EXPECT_TRUE(view.events().empty());
    }
    // RequestsFor matches "//" addresses too, so one request in all shows that the automatic check
    // makes no size query before its download.
    EXPECT_EQ(RequestsFor("zel_rar11_v1_mgr_update.exe").size(), c.expected == CheckResult::kDownloaded ? 1u : 0u);
  }
}

TEST_F(CheckTest, SignedUpdaterIsStartedOnceByTheTimer) {
  PublishVersion("1.0.2.7");
  PublishSignedUpdater();
  // A read-only updater left by an earlier run is replaced.
  const std::string updater = PrivateFolder() + "zel_rar11_v1_mgr_update.exe";
  testing_support::WriteFile(updater, "old");
  chmod(updater.c_str(), 0400);

  EXPECT_EQ(RunAutomatic(), CheckResult::kDownloaded);
  ASSERT_TRUE(m_ready);
  EXPECT_EQ(testing_support::ReadFile(updater), MarkerProgram());
  // The addresses as built: "//" before the version file, none before the updater.
  EXPECT_EQ(RequestsFor("VerIns.ini"), std::vector<std::string>{"/download/tokenV1//VerIns.ini"});
  EXPECT_EQ(RequestsFor("zel_rar11_v1_mgr_update.exe"),
            std::vector<std::string>{"/download/tokenV1/zel_rar11_v1_mgr_update.exe"});
  EXPECT_EQ(RequestsFor("zel_rar11_v1_mgr_update.exe.p7s"),
            std::vector<std::string>{"/download/tokenV1/zel_rar11_v1_mgr_update.exe.p7s"});
  // Every request of the check, version file, updater and signature alike, names the same agent.
  for (const auto& request : m_service.requests()) EXPECT_EQ(request.Header("User-Agent"), "AutoUpdateAgent");

  EXPECT_TRUE(update::StartUpdaterWhenReady(m_ready));
  // Starting consumes the signal: the flag is cleared, so the second call finds nothing to start.
  EXPECT_FALSE(m_ready);
  EXPECT_FALSE(update::StartUpdaterWhenReady(m_ready));  // one signal, one start

  const std::filesystem::path marker = PrivateFolder() + "marker.txt";
  const std::string text = testing_support::AwaitFileEndingWith(marker, "end\n");
  // PrivateFolder ends with a separator, as the file names are appended to it; dropping it lets
  // canonical resolve the folder itself, to compare with the folder the marker program reports.
  std::string folder = PrivateFolder();
  folder.pop_back();
  EXPECT_EQ(text, "folder=" + std::filesystem::canonical(folder).string() + "\ninherited=0\nsession=1\nend\n");
  // A second start would append to the marker file; after the wait its text must be unchanged.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(testing_support::ReadFile(marker), text);  // started exactly once
}

TEST_F(CheckTest, UpdatersThatDoNotVerifyAreDeletedAndNeverStarted) {
  const std::string program = MarkerProgram();
  std::string tampered = program;
  // Flips one bit of the middle byte, so the publisher's signature over the original no longer
  // matches these bytes.
  tampered[tampered.size() / 2] ^= 0x20;
  struct Case {
    const char* name;
    std::string bytes;
    std::string signature;
  };
  // The unsigned case passes an empty signature, so PublishUpdater serves no .p7s file; Reset at
  // each case start removes the previous case's signature.
  const Case cases[] = {
      {"unsigned", program, ""},
      {"tampered", tampered, PublisherSignature(program)},
      {"signed by someone else", program, ForeignSignature(program)},
      {"signature not CMS", program, "not a signature"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_service.Reset();
    PublishVersion("1.0.2.7");
    PublishUpdater(c.bytes, c.signature);
    update::DownloadSession session;
    EXPECT_EQ(update::RunAutomaticCheck(session, {base(), "1.0.2.5"}, m_view, m_ready), CheckResult::kNotVerified);
    EXPECT_FALSE(m_ready);
    // A failed verification deletes both files and closes the session.
    EXPECT_FALSE(UpdaterFilesExist());
    EXPECT_FALSE(session.IsOpen());
  }

  // A file changed after its check is not started by the timer either.
  m_service.Reset();
  PublishVersion("1.0.2.7");
  PublishSignedUpdater();
  ASSERT_EQ(RunAutomatic(), CheckResult::kDownloaded);
  // Overwrites the verified updater after the check; the timer's start must verify it again,
  // refuse it and clear the flag.
  testing_support::WriteFile(PrivateFolder() + "zel_rar11_v1_mgr_update.exe", tampered);
  EXPECT_FALSE(update::StartUpdaterWhenReady(m_ready));
  EXPECT_FALSE(m_ready);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(PrivateFolder() + "marker.txt"));
}

TEST_F(CheckTest, MissingFilesAndUnusableBase) {
  PublishSignedUpdater();
  // Only the updater is published, so the version file's request gets 404 and the check ends
  // before any download.
  EXPECT_EQ(RunAutomatic(), CheckResult::kNotOpened);  // no version file: 404
  PublishVersion("1.0.2.7");
  m_service.SetFile("download/tokenV1/zel_rar11_v1_mgr_update.exe", testsvc::ServedFile{.status = 404, .content = {}});
  EXPECT_EQ(RunAutomatic(), CheckResult::kNotOpened);
  EXPECT_FALSE(UpdaterFilesExist());
  update::DownloadSession session;
  // An empty base cannot be opened; CheckAndDownload is called directly here and adds no event of
  // its own.
  EXPECT_EQ(update::CheckAndDownload(session, {"", "1.0.2.5"}, m_view), CheckResult::kNotOpened);
  EXPECT_FALSE(m_ready);
  EXPECT_TRUE(m_view.events().empty());
}

TEST_F(CheckTest, ManualCheckAsksAndReportsTheDownload) {
  PublishVersion("1.0.2.7");
  PublishSignedUpdater();
  const auto result = RunManual(base());
  EXPECT_EQ(result.size, SizeResult::kKnown);
  EXPECT_EQ(result.check, CheckResult::kDownloaded);
  EXPECT_TRUE(m_ready);
  // The size event is the updater's byte count divided by 1024 with integer division, so 5000
  // bytes show as "4  KB", with two spaces before the unit.
  EXPECT_EQ(m_view.events(), (std::vector<std::wstring>{
                                 Event(L"status:", L"24="),
                                 L"size:" + std::to_wstring(MarkerProgram().size() / 1024) + L"  KB",
                                 L"ask:" + LangFormat(lang_format::kUpdateQuestion, "zel_rar11_v1_mgr.exe"),
                                 Event(L"status:", L"61="),
                                 L"downloaded",
                                 Event(L"info:", L"61="),
                             }));
  EXPECT_NE(m_view.events()[2].find(L"zel_rar11_v1_mgr.exe"), std::wstring::npos);
  // The first request for the updater is the manual check's size query, whose address holds "//";
  // the automatic check's download has no "//".
  EXPECT_EQ(RequestsFor("zel_rar11_v1_mgr_update.exe").front(), "/download/tokenV1//zel_rar11_v1_mgr_update.exe");
}

TEST_F(CheckTest, ManualCheckOutcomes) {
  PublishSignedUpdater();
  struct Case {
    const char* name;
    const char* published;
    bool answerNo;
    std::optional<CheckResult> check;
    std::vector<std::wstring> lastEvents;
  };
  const Case cases[] = {
      {"no newer version",
       "1.0.2.5",
       false,
       CheckResult::kNoUpdate,
       {Event(L"size:", L"22="), Event(L"status:", L"19="), Event(L"info:", L"63=")}},
      {"holder says No",
       "1.0.2.7",
       true,
       CheckResult::kDeclined,
       {L"ask:" + LangFormat(lang_format::kUpdateQuestion, "zel_rar11_v1_mgr.exe"), Event(L"size:", L"22="),
        Event(L"status:", L"19=")}},
      {"version text invalid",
       "1.2.3.4",
       false,
       CheckResult::kInvalidVersion,
       {Event(L"warning:", L"62="), Event(L"status:", L"23=")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PublishVersion(c.published);
    RecordingView view;
    if (c.answerNo) view.AnswerNo();
    update::DownloadSession session;
    std::atomic<bool> ready{false};
    const auto result = update::RunManualCheck(session, {base(), "1.0.2.5"}, view, ready);
    EXPECT_EQ(result.check, c.check);
    EXPECT_FALSE(ready);
    const auto events = view.events();
    ASSERT_GE(events.size(), c.lastEvents.size());
    EXPECT_EQ(std::vector<std::wstring>(events.end() - c.lastEvents.size(), events.end()), c.lastEvents);
  }
  EXPECT_TRUE(RequestsFor("zel_rar11_v1_mgr_update.exe.p7s").empty());  // nothing was downloaded
}

TEST_F(CheckTest, ManualCheckEndsAtTheSizeQuery) {
  PublishVersion("1.0.2.7");
  const auto runManual = [this](const std::string& baseUrl, SizeResult expected) {
    RecordingView view;
    update::DownloadSession session;
    const auto result = update::RunManualCheck(session, {baseUrl, "1.0.2.5"}, view, m_ready);
    EXPECT_EQ(result.size, expected);
    // The size query failed, so the check never ran and the optional result is empty.
    EXPECT_FALSE(result.check);
    EXPECT_FALSE(m_ready);
    return view.events();
  };
  const std::vector<std::wstring> sizeFailed{Event(L"status:", L"24="), Event(L"error:", L"60="),
                                             Event(L"status:", L"60=")};

  // The updater missing (404): the server works, so the holder is not told to check the connection.
  EXPECT_EQ(runManual(base(), SizeResult::kNotPublished),
            (std::vector<std::wstring>{Event(L"status:", L"24="), Event(L"warning:", L"62="), Event(L"status:", L"23=")}));

  // Replies 200 with no Content-Length, so the size query cannot learn a size.
  testing_support::RawHttpsServer noLength(m_service.ca(),
                                           [](testsvc::TlsConnection& connection, const testsvc::HttpRequest&) {
                                             connection.Write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nsome bytes");
                                           });
  EXPECT_EQ(runManual(noLength.baseUrl(), SizeResult::kNoLength), sizeFailed);

  // Set up for the host elsewhere.test, so the connection to it does not open and the size query
  // ends as not opened, with the same events as a missing length.
  testing_support::RawHttpsServer wrongHost(m_service.ca(),
                                            [](testsvc::TlsConnection& connection, const testsvc::HttpRequest&) {
                                              connection.Write("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx");
                                            },
                                            {"elsewhere.test"}, {});
  EXPECT_EQ(runManual(wrongHost.baseUrl(), SizeResult::kNotOpened), sizeFailed);

  // Offline: nothing is asked.
  PublishSignedUpdater();
  // With ForceOnline at 0 no request is made, and the leading "24=" status is not reported, so the
  // expected events are sizeFailed without its first entry.
  m_environment.Set("ForceOnline", "0");
  const std::size_t asked = m_service.requests().size();
  EXPECT_EQ(runManual(base(), SizeResult::kNotOpened),
            std::vector<std::wstring>(sizeFailed.begin() + 1, sizeFailed.end()));
  EXPECT_EQ(m_service.requests().size(), asked);
}

TEST_F(CheckTest, ClosedSessionEndsTheCheck) {
  PublishVersion("1.0.2.7");
  PublishStalledUpdater();
  update::DownloadSession session;
  // The stalled updater would outlast the run; the second request for the updater is its transfer,
  // the first being the size query, and closing the session then ends it.
  std::thread stopper([&] {
    // Once the updater's transfer (after the size query) is under way, only the close can end it.
    EXPECT_TRUE(testing_support::WaitUntil([this] { return RequestsFor("zel_rar11_v1_mgr_update.exe").size() >= 2; }))
        << "the updater's transfer did not begin";
    session.Close();
  });
  const auto result = update::RunManualCheck(session, {base(), "1.0.2.5"}, m_view, m_ready);
  stopper.join();
  EXPECT_EQ(result.check, CheckResult::kNotVerified);
  const auto events = m_view.events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(std::vector<std::wstring>(events.end() - 2, events.end()),
            (std::vector<std::wstring>{Event(L"warning:", L"62="), Event(L"status:", L"23=")}));
  EXPECT_FALSE(m_ready);

  // A closed session asks nothing more.
  const std::size_t asked = m_service.requests().size();
  // The closed session makes both the size query and the check fail as not opened, with no new
  // request to the service.
  EXPECT_EQ(update::QueryUpdateSize(session, base(), m_view), SizeResult::kNotOpened);
  EXPECT_EQ(update::CheckAndDownload(session, {base(), "1.0.2.5"}, m_view), CheckResult::kNotOpened);
  EXPECT_EQ(m_service.requests().size(), asked);
}

}  // namespace
}  // namespace updatetest
