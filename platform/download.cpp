#include "platform/download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/download_transfer.h"
#include "platform/install_settings.h"
#include "platform/own_module.h"
#include "platform/temp_folder.h"
#include "platform/unique_fd.h"

namespace download {
namespace {

constexpr long kDefaultConnectTimeoutSeconds = 30;
constexpr long kDefaultTotalTimeoutSeconds = 600;

// The request's own time-out when it names one, else the setting's.
long TimeoutSeconds(long requested, std::string_view setting, long fallback) {
  const long seconds = requested > 0 ? requested : install::GetNumber(setting, fallback);
  return seconds > 0 && seconds <= kLongestTimeoutSeconds ? seconds : fallback;
}

struct TransferModule {
  TransferFunction transfer = nullptr;
  ModuleOff off;  // why there is none
};

// Loaded once a process, by the first that needs it.
const TransferModule& Module() {
  static const TransferModule module = [] {
    OwnModuleSymbol loaded = LoadOwnModuleSymbol(KW_DOWNLOAD_MODULE, kTransferSymbol);
    if (!loaded.address) {
      ModuleOff off{"the download module could not be loaded: " + loaded.error, std::move(loaded.exposed)};
      return TransferModule{nullptr, std::move(off)};
    }
    return TransferModule{reinterpret_cast<TransferFunction>(loaded.address), {}};
  }();
  return module;
}

bool IsCancelled(const Request& request) { return request.cancel != nullptr && request.cancel->load(); }

Outcome Failure(Result result, std::string error) {
  Outcome outcome;
  outcome.result = result;
  outcome.error = std::move(error);
  return outcome;
}

// One GET of the request's address, through the download module. The sink's own stop counts as success.
TransferResult Get(const Request& request, const Sink& sink) {
  if (IsCancelled(request)) return {Failure(Result::kCancelled, "cancelled before the transfer began")};
  const TransferModule& module = Module();
  if (!module.transfer) return {Failure(Result::kNoAnswer, module.off.error)};
  const Transfer transfer{
      .url = request.url,
      .agent = request.agent,
      .caBundle = install::Get(install::kCaBundlePath),
      .connectTimeoutSeconds = TimeoutSeconds(request.connectTimeoutSeconds, install::kDownloadConnectTimeoutSeconds,
                                              kDefaultConnectTimeoutSeconds),
      .totalTimeoutSeconds =
          TimeoutSeconds(request.totalTimeoutSeconds, install::kDownloadTimeoutSeconds, kDefaultTotalTimeoutSeconds),
      .cancel = request.cancel,
      .sink = &sink,
  };
  TransferResult result;
  module.transfer(transfer, result);
  return result;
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

std::optional<ModuleOff> WhyDownloadsAreOff() {
  const TransferModule& module = Module();
  if (module.transfer) return std::nullopt;
  return module.off;
}

std::string ModulePath() { return KW_DOWNLOAD_MODULE; }

SizeOutcome QuerySize(const Request& request) {
  const TransferResult got = Get(request, [](std::string_view) { return false; });
  SizeOutcome outcome;
  static_cast<Outcome&>(outcome) = got.outcome;
  if (got.outcome.result == Result::kOk) {
    if (got.contentLength < 0) {
      outcome.result = Result::kNoLength;
      outcome.error = "the answer names no Content-Length";
    } else {
      outcome.length = static_cast<std::uint64_t>(got.contentLength);
    }
  }
  return outcome;
}

BodyOutcome DownloadToMemory(const Request& request, std::size_t maxBytes) {
  BodyOutcome outcome;
  const Sink keep = [&](std::string_view piece) {
    const std::size_t room = maxBytes - outcome.body.size();
    outcome.body.append(piece.substr(0, room));
    outcome.cut = piece.size() > room;
    return !outcome.cut;
  };
  static_cast<Outcome&>(outcome) = Get(request, keep).outcome;
  if (outcome.result != Result::kOk) outcome.body.clear();
  return outcome;
}

Outcome DownloadToPrivateFile(const Request& request, std::string_view fileName, mode_t mode) {
  if (!IsPlainFileName(fileName)) return Failure(Result::kFileError, "not a plain file name");
  PrivateFile file{std::string(fileName), mode};
  Outcome outcome = Get(request, [&](std::string_view piece) { return file.Write(piece); }).outcome;
  if (outcome.result == Result::kOk && !file.error().empty()) {
    outcome.result = Result::kFileError;  // the sink stopped because the file failed
  } else if (outcome.result == Result::kOk && !file.Finish()) {
    outcome.result = Result::kFileError;
  }
  if (outcome.result == Result::kFileError) outcome.error = file.error();
  return outcome;
}

}  // namespace download
