#include "platform/file_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <optional>
#include <random>

#include "platform/unique_fd.h"

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A new file of a name of its own beside the path ("<path>.XXXXXX"), made with mode 0666 less the
// user's umask, as any new file of the user's.
UniqueFd CreateBeside(const std::string& path, std::string& name) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = path + '.';
    for (int i = 0; i < 6; ++i) name += kDigits[random() % (sizeof(kDigits) - 1)];
    UniqueFd file(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.valid() || errno != EEXIST) return file;
  }
  return UniqueFd();
}

// The file a path names at the end of its symbolic links (a link's relative target is taken from the
// link's own folder); the path itself when it is no link. Only the user's own links and the system's are
// followed, as the system itself follows links in shared folders: nothing, with errno EACCES, for
// another user's link, and ELOOP for a loop of links.
std::optional<std::filesystem::path> FileNamedBy(const std::string& path) {
  constexpr int kMostLinks = 40;  // as the system's own limit for a path
  std::filesystem::path named(path);
  for (int links = 0; links < kMostLinks; ++links) {
    struct stat link {};
    if (::lstat(named.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return named;
    if (link.st_uid != ::geteuid() && link.st_uid != 0) {
      errno = EACCES;
      return std::nullopt;
    }
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(named, error);
    if (error) {
      errno = error.value();
      return std::nullopt;
    }
    named = target.is_absolute() ? target : named.parent_path() / target;
  }
  errno = ELOOP;
  return std::nullopt;
}

}  // namespace

bool TreatOversizedWritesAsErrors() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  return ::sigaction(SIGXFSZ, &ignore, nullptr) == 0;
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return ReadStreamBytes(file);
}

std::optional<std::string> ReadStreamBytes(std::istream& stream) {
  // A read error is thrown from inside the stream buffer, whatever the stream's exception mask.
  try {
    std::string bytes(std::istreambuf_iterator<char>(stream), {});
    if (stream.bad()) return std::nullopt;
    return bytes;
  } catch (const std::ios_base::failure&) {
    return std::nullopt;
  }
}

bool WriteOwnerOnlyFile(const std::string& path, std::string_view bytes) {
  // A new file, so that neither an old file's mode nor a link planted at the path carries over.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
  const UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!file.valid()) return false;
  if (WriteAll(file.get(), bytes)) return true;
  ::unlink(path.c_str());
  return false;
}

bool ReplaceFileWhole(const std::string& linkedPath, std::string_view bytes) {
  // Through a link, the file it names is replaced, in its own folder, and the link stays.
  const std::optional<std::filesystem::path> named = FileNamedBy(linkedPath);
  if (!named) return false;
  const std::string path = named->string();
  // Only a file is replaced: a fifo or a device node in its place (a system device, for root) stays.
  // The new file takes the mode of the file it replaces; a file new at the path gets the user's umask.
  struct stat replaced {};
  const bool replacesFile = ::stat(path.c_str(), &replaced) == 0;
  if (replacesFile && !S_ISREG(replaced.st_mode)) {
    errno = S_ISDIR(replaced.st_mode) ? EISDIR : EEXIST;
    return false;
  }
  std::string fresh;
  UniqueFd file = CreateBeside(path, fresh);
  if (!file.valid()) return false;
  const bool written = (!replacesFile || ::fchmod(file.get(), replaced.st_mode & 07777) == 0) &&
                       WriteAll(file.get(), bytes) && ::fsync(file.get()) == 0;
  const int closed = file.Close();
  if (written && closed == 0 && std::rename(fresh.c_str(), path.c_str()) == 0) return true;
  const int cause = errno;
  ::unlink(fresh.c_str());
  errno = cause;
  return false;
}
