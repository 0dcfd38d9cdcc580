#include "platform/temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

bool IsPrivateFolder(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
  if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

}  // namespace

std::string GetPrivateTempPath() {
  const int savedErrno = errno;
  const char* base = std::getenv("TMPDIR");
  std::string path = (base && *base) ? base : "/tmp";
  if (path.back() != '/') path += '/';
  path += "zel-keyward-" + std::to_string(getuid());

  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) path.clear();
  if (!path.empty() && !IsPrivateFolder(path)) path.clear();
  errno = savedErrno;
  return path.empty() ? path : path + '/';
}
