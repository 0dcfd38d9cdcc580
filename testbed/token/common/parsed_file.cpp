#include "testbed/token/common/parsed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace tokenbed {

OpenFileVersion::~OpenFileVersion() {
  if (m_fd >= 0) ::close(m_fd);
}

bool OpenFileVersion::IsCurrent(const std::filesystem::path& file) const {
  if (!m_read) return false;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return errno == ENOENT && *m_read == Identity{};
  return *m_read == Identity{st.st_dev, st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec, st.st_size};
}

std::optional<std::string> OpenFileVersion::Read(const std::filesystem::path& file) {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_read.reset();
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) throw std::runtime_error("cannot read " + file.string());
    m_read = Identity{};
    return std::nullopt;
  }
  m_fd = fd;
  // The identity of what is read, not of what the path names by then.
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw std::runtime_error("cannot read " + file.string());
  std::string bytes;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("cannot read " + file.string());
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  m_read = Identity{st.st_dev, st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec, st.st_size};
  return bytes;
}

}  // namespace tokenbed
