#include "platform/download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/install_settings.h"
#include "platform/temp_folder.h"
#include "platform/unique_fd.h"

namespace download {
namespace {

constexpr long kDefaultConnectTimeoutSeconds = 30;
constexpr long kDefaultTotalTimeoutSeconds = 600;
constexpr long kMostRedirects = 5;

// The request's own time-out when it names one, else the setting's.
long TimeoutSeconds(long requested, std::string_view setting, long fallback) {
  const long seconds = requested > 0 ? requested : install::GetNumber(setting, fallback);
  return seconds > 0 && seconds <= kLongestTimeoutSeconds ? seconds : fallback;
}

void InitialiseLibraryOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// Receives the body in pieces; false ends the transfer there (the sink then knows why).
using Sink = std::function<bool(std::string_view piece)>;

struct TransferState {
  const std::atomic<bool>* cancel = nullptr;
  const Sink* sink = nullptr;
  bool bodyBegan = false;
  bool stoppedBySink = false;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& state = *static_cast<TransferState*>(user);
  const std::size_t bytes = size * count;
  state.bodyBegan = true;
  if (!(*state.sink)(std::string_view(data, bytes))) {
    state.stoppedBySink = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  return bytes;
}

// libcurl calls this at least once a second, also while nothing arrives.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& state = *static_cast<const TransferState*>(user);
  return state.cancel != nullptr && state.cancel->load() ? 1 : 0;
}

bool IsCancelled(const Request& request) { return request.cancel != nullptr && request.cancel->load(); }

Outcome Failure(Result result, std::string error) {
  Outcome outcome;
  outcome.result = result;
  outcome.error = std::move(error);
  return outcome;
}

// Sets the options every transfer shares; false when libcurl refuses one of them.
bool Configure(CURL* curl, const Request& request, TransferState& state, char* errorBuffer) {
  const std::string caBundle = install::Get(install::kCaBundlePath);
  bool ok = curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_USERAGENT, request.agent.c_str()) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMostRedirects) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2) == CURLE_OK;
  if (!caBundle.empty()) {
    ok = ok && curl_easy_setopt(curl, CURLOPT_CAINFO, caBundle.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr) == CURLE_OK;
  }
  ok = ok && curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT,
                              TimeoutSeconds(request.connectTimeoutSeconds, install::kDownloadConnectTimeoutSeconds,
                                             kDefaultConnectTimeoutSeconds)) ==
                 CURLE_OK;
  ok =
      ok && curl_easy_setopt(curl, CURLOPT_TIMEOUT,
                             TimeoutSeconds(request.totalTimeoutSeconds, install::kDownloadTimeoutSeconds,
                                            kDefaultTotalTimeoutSeconds)) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state) == CURLE_OK;
  return ok;
}

// One GET of the request's address. The sink's own stop counts as success; the caller reads the rest
// of what it needs (the length) through `inspect` while the handle still lives.
Outcome Get(const Request& request, const Sink& sink, const std::function<void(CURL*)>& inspect = {}) {
  if (IsCancelled(request)) return Failure(Result::kCancelled, "cancelled before the transfer began");
  InitialiseLibraryOnce();
  EasyHandle curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return Failure(Result::kNoAnswer, "libcurl could not be set up");

  TransferState state{request.cancel, &sink};
  char errorBuffer[CURL_ERROR_SIZE] = {};
  if (!Configure(curl.get(), request, state, errorBuffer)) {
    return Failure(Result::kNoAnswer, "libcurl refused an option");
  }
  const CURLcode code = curl_easy_perform(curl.get());

  Outcome outcome;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &outcome.httpStatus);
  if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && state.stoppedBySink)) {
    if (outcome.httpStatus < 200 || outcome.httpStatus > 299) {
      outcome.result = Result::kHttpError;
      outcome.error = "the server answered with status " + std::to_string(outcome.httpStatus);
      return outcome;
    }
    if (inspect) inspect(curl.get());
    outcome.result = Result::kOk;
    return outcome;
  }
  outcome.error = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code);
  if (code == CURLE_ABORTED_BY_CALLBACK) {
    outcome.result = Result::kCancelled;
  } else if (code == CURLE_HTTP_RETURNED_ERROR) {
    outcome.result = Result::kHttpError;
  } else {
    outcome.result = state.bodyBegan ? Result::kBrokenOff : Result::kNoAnswer;
  }
  return outcome;
}

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The target file, made when the body begins (a request that finds nothing leaves the old file alone).
class PrivateFile {
 public:
  PrivateFile(std::string name, mode_t mode) : m_name(std::move(name)), m_mode(mode) {}

  bool Write(std::string_view bytes) {
    if (!m_file.valid() && !Create()) return false;
    if (WriteAll(m_file.get(), bytes)) return true;
    m_error = ErrnoText("writing the file failed");
    return false;
  }

  // An empty body still leaves an (empty) file.
  bool Finish() {
    if (!m_file.valid() && !Create()) return false;
    if (m_file.Close() == 0) return true;
    m_error = ErrnoText("closing the file failed");
    return false;
  }

  const std::string& error() const { return m_error; }

 private:
  bool Create() {
    std::string folder = GetPrivateTempPath();
    if (folder.empty()) {
      m_error = "the private temporary folder cannot be had";
      return false;
    }
    folder.pop_back();  // without the closing "/", so that a link in its place is not followed
    const UniqueFd directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!directory.valid()) {
      m_error = ErrnoText("opening the private temporary folder failed");
      return false;
    }
    if (unlinkat(directory.get(), m_name.c_str(), 0) != 0 && errno != ENOENT) {
      m_error = ErrnoText("removing the old file failed");
      return false;
    }
    m_file =
        UniqueFd(openat(directory.get(), m_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, m_mode));
    if (!m_file.valid() || fchmod(m_file.get(), m_mode) != 0) {
      m_error = ErrnoText("creating the file failed");
      return false;
    }
    return true;
  }

  std::string m_name;
  mode_t m_mode;
  UniqueFd m_file;
  std::string m_error;
};

}  // namespace

SizeOutcome QuerySize(const Request& request) {
  curl_off_t length = -1;
  const Outcome got = Get(
      request, [](std::string_view) { return false; },
      [&](CURL* curl) { curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length); });
  SizeOutcome outcome;
  static_cast<Outcome&>(outcome) = got;
  if (got.result == Result::kOk) {
    if (length < 0) {
      outcome.result = Result::kNoLength;
      outcome.error = "the answer names no Content-Length";
    } else {
      outcome.length = static_cast<std::uint64_t>(length);
    }
  }
  return outcome;
}

BodyOutcome DownloadToMemory(const Request& request, std::size_t maxBytes) {
  BodyOutcome outcome;
  const Outcome got = Get(request, [&](std::string_view piece) {
    const std::size_t room = maxBytes - outcome.body.size();
    outcome.body.append(piece.substr(0, room));
    outcome.cut = piece.size() > room;
    return !outcome.cut;
  });
  static_cast<Outcome&>(outcome) = got;
  if (got.result != Result::kOk) outcome.body.clear();
  return outcome;
}

Outcome DownloadToPrivateFile(const Request& request, std::string_view fileName, mode_t mode) {
  if (!IsPlainFileName(fileName)) return Failure(Result::kFileError, "not a plain file name");
  PrivateFile file{std::string(fileName), mode};
  Outcome outcome = Get(request, [&](std::string_view piece) { return file.Write(piece); });
  if (outcome.result == Result::kOk && !file.error().empty()) {
    outcome.result = Result::kFileError;  // the sink stopped because the file failed
  } else if (outcome.result == Result::kOk && !file.Finish()) {
    outcome.result = Result::kFileError;
  }
  if (outcome.result == Result::kFileError) outcome.error = file.error();
  return outcome;
}

}  // namespace download
