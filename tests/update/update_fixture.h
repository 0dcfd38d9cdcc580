#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "testbed/service/loopback_service.h"
#include "tests/support/test_settings.h"
#include "update/update_view.h"

namespace updatetest {

// What a check showed, one entry a call: "size:<text>", "status:<text>", "downloaded" (the bar full),
// "info:", "warning:" or "error:<text>" for message boxes, "ask:<text>", "idle".
class RecordingView : public update::UpdateView {
 public:
  void ShowSize(const std::wstring& text) override { Add(L"size:" + text); }
  void ShowStatus(const std::wstring& text) override { Add(L"status:" + text); }
  void ShowDownloaded() override { Add(L"downloaded"); }
  void ShowMessage(const std::wstring& text, update::MessageIcon icon) override;
  bool AskYesNo(const std::wstring& text) override;
  void ShowIdle() override { Add(L"idle"); }

  void AnswerNo() { m_answer = false; }
  std::vector<std::wstring> events() const;

 private:
  void Add(std::wstring event);

  mutable std::mutex m_mutex;
  std::vector<std::wstring> m_events;
  bool m_answer = true;
};

// The language text of a key with the event's prefix, e.g. Event(L"status:", L"19=").
std::wstring Event(const std::wstring& prefix, const std::wstring& key);

// A test's own settings (online, the service's CA trusted, the test publisher's certificate named) and
// the loopback service publishing the update files below "download/tokenV1/".
class UpdateTest : public ::testing::Test {
 protected:
  UpdateTest();

  // The base the checks use: "https://127.0.0.1:<port>/download/tokenV1/", also the built-in default.
  std::string base() const;

  void PublishVersion(const std::string& text);
  // The updater and its signature file (none when empty); a delay sends the updater slowly, 1 KB a time.
  void PublishUpdater(const std::string& bytes, const std::string& signature,
                      std::chrono::milliseconds chunkDelay = {});
  // The marker program, signed by the publisher.
  void PublishSignedUpdater(std::chrono::milliseconds chunkDelay = {});
  // The signed marker program, whose transfer stalls after its first KB for longer than any test run,
  // with no download time-out within the test either: only a stop can end the transfer.
  void PublishStalledUpdater();

  // The GET targets the service received for a file name, in order.
  std::vector<std::string> RequestsFor(const std::string& fileName) const;

  static testsvc::LoopbackService& Service();
  static const std::string& MarkerProgram();
  // A detached signature of the bytes by the test publisher, or by a foreign code-signing certificate.
  static std::string PublisherSignature(const std::string& bytes);
  static std::string ForeignSignature(const std::string& bytes);

  std::string PrivateFolder() const;

  testing_support::TestEnvironment m_environment;
  testsvc::LoopbackService& m_service = Service();
};

}  // namespace updatetest
