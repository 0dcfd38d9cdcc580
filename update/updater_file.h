#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <string_view>

#include "platform/download.h"
#include "update/download_session.h"
#include "update/update_check.h"

// The updater file in the private temporary folder: its download with the signature check, and its
// start. One lock covers the file from the start of a download to the end of its check, and from the
// check before a start to the start, so two checks never write it at once and nothing replaces it
// between its last check and its start.
namespace update {

// The address's body into the private folder under the file name, created anew (never through a link,
// whatever had the name removed first); a failure is logged.
download::Outcome DownloadToFile(const DownloadSession& session, const std::string& url, std::string_view fileName,
                                 mode_t mode);

// The updater "<base>zel_rar11_v1_mgr_update.exe" and its detached signature (".p7s" appended to the
// address), then the signature check. kNotOpened when the updater could not be had; kNotVerified when
// the download broke off, the signature is missing or does not verify (both files are deleted then).
// The session is closed after kNotVerified.
CheckResult DownloadVerifiedUpdater(DownloadSession& session, const std::string& baseUrl);

// For the main window's one-second timer: when the ready flag is set it is cleared (so one signal
// starts at most one updater), the updater in the private folder is checked again and, only when its
// signature verifies, started from there (posix_spawn, no arguments, the private folder as working
// folder). True when it was started; every refusal is logged.
bool StartUpdaterWhenReady(std::atomic<bool>& updateReady);

}  // namespace update
