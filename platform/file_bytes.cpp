#include "platform/file_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <ios>
#include <iterator>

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

}  // namespace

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

bool ReplaceFileWhole(const std::string& path, std::string_view bytes) {
  std::string fresh = path + ".XXXXXX";
  UniqueFd file(::mkostemp(fresh.data(), O_CLOEXEC));
  if (!file.valid()) return false;
  const bool written = ::fchmod(file.get(), 0644) == 0 && WriteAll(file.get(), bytes) && ::fsync(file.get()) == 0;
  const int closed = file.Close();
  if (written && closed == 0 && std::rename(fresh.c_str(), path.c_str()) == 0) return true;
  const int cause = errno;
  ::unlink(fresh.c_str());
  errno = cause;
  return false;
}
