/*
 * Downloads the updater and its detached signature into the private temporary folder, verifies the
 * signature, and later starts the verified file. DownloadVerifiedUpdater and StartUpdaterWhenReady
 * both hold the same mutex, so one check's download-and-verify never overlaps another check's
 * download or the timer's verify-and-start. The checks set the ready flag, and the timer's
 * StartUpdaterWhenReady consumes it.
 */
#include "update/updater_file.h"

#include <unistd.h>

#include <mutex>

#include "core/log.h"
#include "platform/code_signature.h"
#include "platform/process_start.h"
#include "platform/temp_folder.h"

namespace update {
namespace {

// A function-local static, so the mutex exists from its first use whatever order static objects
// are made in.
std::mutex& UpdaterFileMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string SignatureFileName() { return std::string(kUpdaterFileName) + std::string(kSignatureSuffix); }

// unlink's results are ignored, so a signature file that was never written is no error.
void RemoveUpdater(const std::string& path) {
  unlink(path.c_str());
  unlink((path + std::string(kSignatureSuffix)).c_str());
}

}  // namespace

download::Outcome DownloadToFile(const DownloadSession& session, const std::string& url, std::string_view fileName,
                                 mode_t mode) {
  download::Outcome outcome = download::DownloadToPrivateFile(session.RequestFor(url), fileName, mode);
  if (outcome.result != download::Result::kOk) {
    WriteLog("Update: download of %s failed: %s", url.c_str(), outcome.error.c_str());
  }
  return outcome;
}

CheckResult DownloadVerifiedUpdater(DownloadSession& session, const std::string& baseUrl) {
  const std::lock_guard lock(UpdaterFileMutex());
  const std::string path = UpdaterPath();
  if (path.empty()) {
    WriteLog("Update: the private temporary folder cannot be had; nothing is downloaded");
    return CheckResult::kNotOpened;
  }
  const std::string url = UpdaterUrl(baseUrl);
  const download::Outcome updater = DownloadToFile(session, url, kUpdaterFileName, 0700);
  // An unanswered request or an HTTP error leaves the session open; any other failure, such as a
  // broken-off body, closes it below and counts as kNotVerified.
  if (updater.result == download::Result::kNoAnswer || updater.result == download::Result::kHttpError) {
    return CheckResult::kNotOpened;
  }
  if (updater.result != download::Result::kOk) {
    session.Close();
    return CheckResult::kNotVerified;
  }
  const download::Outcome signature =
      DownloadToFile(session, url + std::string(kSignatureSuffix), SignatureFileName(), 0600);
  // The updater is verified only when its signature arrived; otherwise the branch below logs the
  // missing signature.
  const code_signature::Check check =
      signature.result == download::Result::kOk ? code_signature::Verify(path) : code_signature::Check{};
  if (!check.valid) {
    if (signature.result == download::Result::kOk) {
      WriteLog("Update: the downloaded updater does not verify and is deleted: %s", check.error.c_str());
    } else {
      WriteLog("Update: the updater's signature could not be had; the updater is deleted");
    }
    // Removed while the lock is still held, so no start can find an updater that failed its check.
    RemoveUpdater(path);
    session.Close();
    return CheckResult::kNotVerified;
  }
  WriteLog("Update: the updater has been downloaded and verified");
  return CheckResult::kDownloaded;
}

bool StartUpdaterWhenReady(std::atomic<bool>& updateReady) {
  // exchange reads and clears the flag in one step, so two timer ticks never both see it set. The
  // flag stays cleared even when the start below is refused.
  if (!updateReady.exchange(false)) return false;
  const std::lock_guard lock(UpdaterFileMutex());
  const std::string folder = GetPrivateTempPath();
  if (folder.empty()) {
    WriteLog("Update: the private temporary folder cannot be had; the updater is not started");
    return false;
  }
  const std::string path = folder + std::string(kUpdaterFileName);
  // Verified again under the lock right before the start, so a file changed since its download is
  // not started.
  const code_signature::Check check = code_signature::Verify(path);
  if (!check.valid) {
    WriteLog("Update: the updater does not verify and is not started: %s", check.error.c_str());
    return false;
  }
  const process_start::Started started = process_start::Start(path, {}, folder);
  if (!started) {
    WriteLog("Update: the updater could not be started. errno= %d", started.error);
    return false;
  }
  WriteLog("Update: the updater has been started");
  return true;
}

}  // namespace update
