#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/own_module.h"

// HTTP(S) downloads (libcurl, in a module of its own loaded by the first download:
// platform/download_transfer.h). Every transfer verifies the server's certificate and host name against
// the CaBundlePath setting's roots (else the system's), follows redirects only to https, keeps to the
// request's time-outs or else the DownloadConnectTimeoutSeconds and DownloadTimeoutSeconds settings
// (30 s and 600 s when not set) and
// ends soon after the caller's cancel flag is set. An answer with a status of 400 or more is a failure,
// never a body. Nothing is logged here: the outcome says what went wrong for the caller's log.
// Callable from any thread; each call is a transfer of its own.
namespace download {

// The longest time-out a request or a setting may name; a longer one counts as not set.
inline constexpr long kLongestTimeoutSeconds = 24 * 3600;

struct Request {
  std::string url;                            // http or https; redirects only to https
  std::string agent;                          // the User-Agent, e.g. "AutoUpdateAgent"
  const std::atomic<bool>* cancel = nullptr;  // set: the transfer ends and reports kCancelled
  long connectTimeoutSeconds = 0;             // 0: the DownloadConnectTimeoutSeconds setting
  long totalTimeoutSeconds = 0;               // 0: the DownloadTimeoutSeconds setting
};

enum class Result {
  kOk,
  kNoAnswer,   // no HTTP answer: connection, TLS, certificate, time-out, refused redirect
  kHttpError,  // the server answered with a status of 400 or more
  kBrokenOff,  // the answer began but did not arrive whole (connection lost, time-out, too large)
  kCancelled,  // the caller's flag was set
  kNoLength,   // (size query) the answer names no Content-Length
  kFileError,  // (file download) the file could not be made or written
};

struct Outcome {
  Result result = Result::kNoAnswer;
  long httpStatus = 0;  // of the last answer; 0 when none arrived
  std::string error;    // what went wrong, for the log; empty on success
};

struct SizeOutcome : Outcome {
  std::uint64_t length = 0;
};

struct BodyOutcome : Outcome {
  std::string body;
  bool cut = false;  // the body was longer than the limit: the rest was not fetched
};

// Why no download can be made in this process: the download module could not be loaded. It is loaded
// by the first call, of this or of a transfer; nothing when it was.
struct ModuleOff {
  std::string error;                    // for the log
  std::optional<ExposedPlace> exposed;  // when refused because another user could have put it there or changed it
};
std::optional<ModuleOff> WhyDownloadsAreOff();

// The download module's file as the build made it, for a check of it before any download.
std::string ModulePath();

// The Content-Length of a GET of the address; the body is not fetched.
SizeOutcome QuerySize(const Request& request);

// The body, at most maxBytes of it (a longer body is cut there and its transfer ended).
BodyOutcome DownloadToMemory(const Request& request, std::size_t maxBytes);

// The body into the private temporary folder under the file name (no folder part): whatever has that
// name is removed first (also a read-only file or a link, never what a link points to) and the file is
// created anew with the mode given, never through a link. A transfer that fails leaves what arrived.
Outcome DownloadToPrivateFile(const Request& request, std::string_view fileName, mode_t mode = 0600);

}  // namespace download
