#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Side files shared by the module, the fixture and other processes: every read-modify-write holds an
// exclusive lock on "<file>.lock", and every write replaces the file whole, so a reader never sees half.
namespace tokenbed {

class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& file);  // blocks until the lock is held; throws on failure
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int m_fd;
};

// The file's bytes, or none when it does not exist; throws when it exists but cannot be read.
std::optional<std::string> ReadFileIfExists(const std::filesystem::path& file);

// Writes a sibling temporary file and renames it over the file; throws on failure.
void ReplaceFile(const std::filesystem::path& file, const std::string& bytes);

}  // namespace tokenbed
