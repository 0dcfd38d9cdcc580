#pragma once

#include <string>

#include "update/download_session.h"
#include "update/update_view.h"

// The version check and the download of the updater, automatic and manual.
namespace update {

enum class SizeResult : int {
  kKnown = 0,      // the size field shows the updater's size
  kNotOpened = 1,  // session closed, offline, or the server not reachable
  kNoLength = 7,   // the server named no length
  kNotPublished,   // the server answered, but has no updater (an HTTP error such as 404)
  kDownloadsOff,   // the download module could not be loaded: nothing was asked
};

enum class CheckResult : int {
  kDownloaded = 0,      // the updater waits verified in the private folder
  kNotOpened = 2,       // the version file or the updater could not be had
  kNotVerified = 4,     // the download broke off, or the updater's signature does not verify (file deleted)
  kInvalidVersion = 5,  // the published text fails the version text check
  kNoUpdate = 6,        // not newer than the own version (also when either text is not a version)
  kDeclined = 8,        // the holder said No
};

struct CheckInputs {
  std::string baseUrl;     // ChooseBaseUrl's choice; empty: nothing can be had
  std::string ownVersion;  // GetOwnVersionText() in the program
};

// Asks for the updater's length and shows it in the size field ("24=" in the status field meanwhile);
// first of all, whether downloads can be made at all.
SizeResult QueryUpdateSize(const DownloadSession& session, const std::string& baseUrl, UpdateView& view);

// The automatic check: asks nothing; "22=" and "19=" in the fields when there is no update.
CheckResult CheckAndDownload(DownloadSession& session, const CheckInputs& inputs, UpdateView& view);

// The manual check: as above, but "63=" is shown when there is no update and the holder is asked
// ("64=") before the download.
CheckResult CheckAndDownloadWithPrompt(DownloadSession& session, const CheckInputs& inputs, UpdateView& view);

}  // namespace update
