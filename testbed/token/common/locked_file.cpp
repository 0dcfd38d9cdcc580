#include "testbed/token/common/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace tokenbed {
namespace {

[[noreturn]] void ThrowErrno(const std::string& what, const std::filesystem::path& file) {
  throw std::system_error(errno, std::generic_category(), what + " " + file.string());
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& file) {
  const std::filesystem::path lockPath = file.string() + ".lock";
  m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (m_fd < 0) ThrowErrno("cannot open", lockPath);
  while (::flock(m_fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(m_fd);
    errno = error;
    ThrowErrno("cannot lock", lockPath);
  }
}

FileLock::~FileLock() { ::close(m_fd); }  // closing releases the lock

std::optional<std::string> ReadFileIfExists(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    if (!std::filesystem::exists(file)) return std::nullopt;
    throw std::runtime_error("cannot read " + file.string());
  }
  return std::string(std::istreambuf_iterator<char>(stream), {});
}

void ReplaceFile(const std::filesystem::path& file, const std::string& bytes) {
  const std::filesystem::path temporary = file.string() + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) ThrowErrno("cannot create", temporary);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      errno = error;
      ThrowErrno("cannot write", temporary);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) ThrowErrno("cannot write", temporary);
  if (::rename(temporary.c_str(), file.c_str()) != 0) ThrowErrno("cannot replace", file);
}

}  // namespace tokenbed
