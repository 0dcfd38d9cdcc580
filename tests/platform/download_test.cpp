/*
 * Exercises the download functions against a shared loopback HTTPS service and against raw servers
 * that script every byte of a response. Tests check the result codes, bodies, HTTP statuses and
 * what ends up in the private temp folder. gtest builds a fresh fixture for each test: it resets
 * the shared service, writes the service's CA to a bundle and points the download code at that
 * bundle with fixed timeouts. Every request carries the fixture's cancel flag, so another thread
 * can stop a transfer. Raw servers reach cases the service does not produce: a missing length,
 * redirects, a wrong host, a stall and an abort.
 */
#include "platform/download.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "platform/temp_folder.h"
#include "testbed/service/loopback_service.h"
#include "tests/platform/raw_https_server.h"
#include "tests/support/condition_wait.h"
#include "tests/support/test_settings.h"

namespace {

using download::Result;
using testing_support::ReadFile;
using testing_support::WriteFile;

class DownloadTest : public ::testing::Test {
 protected:
  // The service is one static object shared by every test, so it is reset here; the size checks on
  // requests() count only this test's requests. The bundle must be written before any request, or
  // the service's certificate would not be trusted.
  DownloadTest() {
    Service().Reset();
    const auto caBundle = m_environment.dir() / "ca.pem";
    WriteFile(caBundle, Service().caCertificatePem());
    m_environment.Set("CaBundlePath", caBundle.string());
    // Connecting gets 5 seconds and the whole transfer 20. Tests that need another limit overwrite
    // the value before they download.
    m_environment.Set("DownloadConnectTimeoutSeconds", "5");
    m_environment.Set("DownloadTimeoutSeconds", "20");
  }

  // The service is created on first use and kept for the whole run. Its CA therefore stays the
  // same, and raw servers built from Service().ca() are trusted through the same bundle.
  static testsvc::LoopbackService& Service() {
    static testsvc::LoopbackService service(testsvc::LoopbackService::Options{"http://download.test/"});
    return service;
  }

  // Every request points at m_cancel, so once the flag is set it reaches each later download in
  // the same test.
  download::Request RequestFor(const std::string& url) { return {url, "TestAgent", &m_cancel}; }
  download::Request FileRequest(const std::string& path) { return RequestFor(Service().baseUrl() + path); }

  // The name is joined by plain concatenation, so the temp path must already end with a separator.
  // DownloadToPrivateFile writes plain names into this same folder.
  static std::filesystem::path PrivatePath(const std::string& name) { return GetPrivateTempPath() + name; }

  testing_support::TestEnvironment m_environment;
  // It is atomic because the stopper thread in the cancel test sets it while the download is
  // reading it.
  std::atomic<bool> m_cancel{false};
};

TEST_F(DownloadTest, MemoryDownloadGetsTheBodyWithTheCallersAgent) {
  Service().SetFile("notes.txt", {.content = "hello\r\n"});
  // The 4096 limit is far above the 7-byte body, so nothing is cut and the CR LF arrives
  // unchanged.
  const auto got = download::DownloadToMemory(FileRequest("notes.txt"), 4096);
  EXPECT_EQ(got.result, Result::kOk) << got.error;
  EXPECT_EQ(got.httpStatus, 200);
  EXPECT_EQ(got.body, "hello\r\n");
  EXPECT_FALSE(got.cut);
  ASSERT_EQ(Service().requests().size(), 1u);
  EXPECT_EQ(Service().requests()[0].method, "GET");
  EXPECT_EQ(Service().requests()[0].Header("User-Agent"), "TestAgent");
}

TEST_F(DownloadTest, MemoryDownloadStopsAtTheLimit) {
  // The service sends 10000 bytes, 1000 at a time, against a 4096 limit. The download keeps
  // exactly 4096 bytes, reports kOk and sets cut rather than failing.
  Service().SetFile("big.bin", {.content = std::string(10000, 'x'), .chunkBytes = 1000});
  const auto got = download::DownloadToMemory(FileRequest("big.bin"), 4096);
  EXPECT_EQ(got.result, Result::kOk) << got.error;
  EXPECT_TRUE(got.cut);
  EXPECT_EQ(got.body, std::string(4096, 'x'));
}

TEST_F(DownloadTest, AnErrorStatusIsAFailureAndNeverABody) {
  // The old file is written first so that the file download below can show a 404 neither truncates
  // nor replaces it.
  WriteFile(PrivatePath("kept.bin"), "old");
  const auto memory = download::DownloadToMemory(FileRequest("missing.txt"), 4096);
  EXPECT_EQ(memory.result, Result::kHttpError);
  EXPECT_EQ(memory.httpStatus, 404);
  EXPECT_TRUE(memory.body.empty());
  EXPECT_FALSE(memory.error.empty());
  // A size query on a missing file fails the same way.
  EXPECT_EQ(download::QuerySize(FileRequest("missing.txt")).result, Result::kHttpError);
  // A request that finds nothing leaves the old file alone.
  const auto file = download::DownloadToPrivateFile(FileRequest("missing.txt"), "kept.bin");
  EXPECT_EQ(file.result, Result::kHttpError);
  EXPECT_EQ(ReadFile(PrivatePath("kept.bin")), "old");
}

TEST_F(DownloadTest, FileDownloadReplacesWhateverHasTheName) {
  Service().SetFile("tool", {.content = "new program"});
  const auto outside = m_environment.dir() / "outside.txt";
  WriteFile(outside, "not to be touched");

  // There are three kinds of target: a read-only file, a symlink to a file outside the folder, and
  // a name that does not exist yet. Each must end up as a regular file.
  WriteFile(PrivatePath("readonly"), "old");
  chmod(PrivatePath("readonly").c_str(), 0400);
  std::filesystem::create_symlink(outside, PrivatePath("link"));

  for (const char* name : {"readonly", "link", "fresh"}) {
    SCOPED_TRACE(name);
    const auto got = download::DownloadToPrivateFile(FileRequest("tool"), name, 0700);
    ASSERT_EQ(got.result, Result::kOk) << got.error;
    struct stat st {};
    // lstat is used rather than stat, so a symlink left in place would show as a link and fail
    // S_ISREG.
    ASSERT_EQ(lstat(PrivatePath(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The requested 0700 must be applied exactly, whatever mode the old file had (0400 for
    // readonly).
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(ReadFile(PrivatePath(name)), "new program");
  }
  // This shows the symlink was replaced, not followed, when writing.
  EXPECT_EQ(ReadFile(outside), "not to be touched");
}

TEST_F(DownloadTest, FileDownloadTakesOnlyAPlainName) {
  Service().SetFile("tool", {.content = "x"});
  // An empty name, dot, dot-dot and any name with a slash are refused with kFileError.
  for (const char* name : {"", ".", "..", "../escape", "sub/file"}) {
    EXPECT_EQ(download::DownloadToPrivateFile(FileRequest("tool"), name).result, Result::kFileError) << name;
  }
  // They are refused before connecting, so the service records no request at all.
  EXPECT_TRUE(Service().requests().empty());
  EXPECT_FALSE(std::filesystem::exists(m_environment.tmpDir() / "escape"));
}

TEST_F(DownloadTest, EmptyBodyGivesAnEmptyFile) {
  Service().SetFile("empty", {.content = ""});
  // A zero-length body must still create the file rather than being treated as a failure.
  ASSERT_EQ(download::DownloadToPrivateFile(FileRequest("empty"), "empty").result, Result::kOk);
  EXPECT_TRUE(std::filesystem::exists(PrivatePath("empty")));
  EXPECT_EQ(std::filesystem::file_size(PrivatePath("empty")), 0u);
}

TEST_F(DownloadTest, SizeQueryReadsTheLengthWithoutTheBody) {
  // The body stalls after its first piece: a query that waited for it would run into the time-out.
  Service().SetFile("slow.bin", {.content = std::string(1500000, 'u'),
                                 .chunkBytes = 10000,
                                 .chunkDelay = testing_support::kLongerThanAnyRun});
  const auto got = download::QuerySize(FileRequest("slow.bin"));
  EXPECT_EQ(got.result, Result::kOk) << got.error;
  // The length comes from the headers, because at most the first 10000-byte chunk can have arrived
  // before the stall.
  EXPECT_EQ(got.length, 1500000u);
}

TEST_F(DownloadTest, SizeQueryWithoutContentLength) {
  testing_support::RawHttpsServer server(
      Service().ca(), [](testsvc::TlsConnection& connection, const testsvc::HttpRequest&) {
        // The response has no Content-Length and the body ends by closing the connection. The size
        // is therefore unknown even though the status is 200 and bytes follow.
        connection.Write(
            "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: application/octet-stream\r\n\r\nsome bytes");
      });
  const auto got = download::QuerySize(RequestFor(server.baseUrl() + "file"));
  EXPECT_EQ(got.result, Result::kNoLength);
  EXPECT_EQ(got.httpStatus, 200);
}

TEST_F(DownloadTest, RedirectsAreFollowedOnlyToHttps) {
  testing_support::RawHttpsServer server(
      Service().ca(), [](testsvc::TlsConnection& connection, const testsvc::HttpRequest& request) {
        // The Host header names this same server, so both redirects come back here and differ only
        // in scheme.
        const std::string self = request.Header("Host").value_or("");
        if (request.target == "/secure") {
          connection.Write("HTTP/1.1 302 Found\r\nLocation: https://" + self + "/file\r\nContent-Length: 0\r\n\r\n");
        } else if (request.target == "/plain") {
          connection.Write("HTTP/1.1 302 Found\r\nLocation: http://" + self + "/file\r\nContent-Length: 0\r\n\r\n");
        } else {
          connection.Write("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\narrived");
        }
      });
  const auto secure = download::DownloadToMemory(RequestFor(server.baseUrl() + "secure"), 100);
  EXPECT_EQ(secure.result, Result::kOk) << secure.error;
  EXPECT_EQ(secure.body, "arrived");
  const auto plain = download::DownloadToMemory(RequestFor(server.baseUrl() + "plain"), 100);
  // The redirect to plain http is not followed. The result is kNoAnswer with no body, not the page
  // served at that target.
  EXPECT_EQ(plain.result, Result::kNoAnswer);
  EXPECT_TRUE(plain.body.empty());
}

TEST_F(DownloadTest, ServerMustBeTrustedAndNamedByTheAddress) {
  Service().SetFile("f", {.content = "x"});
  // This server is built with the name elsewhere.test, which does not match the address in its
  // baseUrl. It is refused even though its CA is the test's own.
  testing_support::RawHttpsServer elsewhere(Service().ca(),
                                            [](testsvc::TlsConnection& connection, const testsvc::HttpRequest&) {
                                              connection.Write("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx");
                                            },
                                            {"elsewhere.test"}, {});
  const auto wrongHost = download::DownloadToMemory(RequestFor(elsewhere.baseUrl() + "f"), 100);
  EXPECT_EQ(wrongHost.result, Result::kNoAnswer);
  EXPECT_FALSE(wrongHost.error.empty());

  // Both without the bundle setting and with a bundle path that does not exist, the test CA is not
  // trusted and the download gives kNoAnswer.
  m_environment.Remove("CaBundlePath");  // the system's roots do not know the test CA
  EXPECT_EQ(download::DownloadToMemory(FileRequest("f"), 100).result, Result::kNoAnswer);
  m_environment.Set("CaBundlePath", (m_environment.dir() / "missing.pem").string());
  EXPECT_EQ(download::DownloadToMemory(FileRequest("f"), 100).result, Result::kNoAnswer);
}

TEST_F(DownloadTest, CancelFlagEndsASlowTransfer) {
  // The body stalls after its first piece and no time-out comes within the test: only the flag can end it.
  m_environment.Set("DownloadTimeoutSeconds", std::to_string(download::kLongestTimeoutSeconds));
  Service().SetFile("slow.bin", {.content = std::string(200000, 's'),
                                 .chunkBytes = 1000,
                                 .chunkDelay = testing_support::kLongerThanAnyRun});
  // The flag is set only once the service has seen the request, so it stops a transfer already
  // under way.
  std::thread stopper([this] {
    EXPECT_TRUE(testing_support::WaitUntil([] { return !Service().requests().empty(); }))
        << "the transfer did not begin";
    m_cancel = true;
  });
  const auto got = download::DownloadToPrivateFile(FileRequest("slow.bin"), "slow.bin");
  stopper.join();
  // The result is kCancelled, not kBrokenOff or kNoAnswer, even though the body was only partly
  // received.
  EXPECT_EQ(got.result, Result::kCancelled) << got.error;

  // Once set, nothing more is asked.
  const std::size_t asked = Service().requests().size();
  EXPECT_EQ(download::DownloadToMemory(FileRequest("slow.bin"), 10).result, Result::kCancelled);
  EXPECT_EQ(download::QuerySize(FileRequest("slow.bin")).result, Result::kCancelled);
  // With the flag still set, later calls return kCancelled before connecting, so the service's
  // request count stays the same.
  EXPECT_EQ(Service().requests().size(), asked);
}

TEST_F(DownloadTest, AStalledServerRunsIntoTheTimeOut) {
  // The timeout is one second. The error text must then mention the timeout, not just report no
  // answer.
  m_environment.Set("DownloadTimeoutSeconds", "1");
  // It never answers within the test: only the time-out can end the download.
  testing_support::RawHttpsServer stalled(Service().ca(),
                                          [](testsvc::TlsConnection& connection, const testsvc::HttpRequest&) {
                                            connection.Hold(testing_support::kLongerThanAnyRun);
                                          });
  const auto got = download::DownloadToMemory(RequestFor(stalled.baseUrl() + "f"), 100);
  EXPECT_EQ(got.result, Result::kNoAnswer);
  EXPECT_NE(got.error.find("timed out"), std::string::npos) << got.error;
}

TEST_F(DownloadTest, ATransferBrokenOffAfterTheBodyBegan) {
  testing_support::RawHttpsServer server(
      Service().ca(), [](testsvc::TlsConnection& connection, const testsvc::HttpRequest&) {
        // The server promises 1000 bytes, sends 11 and aborts.
        connection.Write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly a part");
        connection.Abort();
      });
  const auto got = download::DownloadToPrivateFile(RequestFor(server.baseUrl() + "f"), "part.bin");
  // The missing bytes make this kBrokenOff rather than kOk.
  EXPECT_EQ(got.result, Result::kBrokenOff);
  // Unlike the 404 case, the bytes already received are kept in the file.
  EXPECT_EQ(ReadFile(PrivatePath("part.bin")), "only a part");
}

}  // namespace
