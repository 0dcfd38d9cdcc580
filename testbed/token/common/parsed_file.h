#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <sys/types.h>

// A side file kept parsed in memory and read again only when it changed, so that a call that only looks
// costs one stat. Writers replace the file whole (a new inode, see ReplaceFile); the version parsed last
// is kept open, so its inode number cannot pass to a newer file while it is compared against.
namespace tokenbed {

class OpenFileVersion {
 public:
  OpenFileVersion() = default;
  ~OpenFileVersion();
  OpenFileVersion(const OpenFileVersion&) = delete;
  OpenFileVersion& operator=(const OpenFileVersion&) = delete;

  // True when the file on disk is the one read last (a missing file stays missing).
  bool IsCurrent(const std::filesystem::path& file) const;
  // Reads the file as it is now and remembers its version; none when it does not exist.
  std::optional<std::string> Read(const std::filesystem::path& file);

 private:
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    long long modifiedNs = 0;
    off_t size = -1;
    bool operator==(const Identity&) const = default;
  };

  int m_fd = -1;                     // the version read last, held open
  std::optional<Identity> m_read;    // its identity; a default Identity for a missing file
};

template <typename Value>
class ParsedFile {
 public:
  using Parse = std::function<Value(const std::optional<std::string>& bytes)>;

  ParsedFile(std::filesystem::path file, Parse parse) : m_file(std::move(file)), m_parse(std::move(parse)) {}

  const std::filesystem::path& path() const { return m_file; }

  // The parsed content of the file as it is now.
  std::shared_ptr<const Value> Get() const {
    std::lock_guard lock(m_mutex);
    if (!m_value || !m_version.IsCurrent(m_file)) {
      m_value = std::make_shared<const Value>(m_parse(m_version.Read(m_file)));
    }
    return m_value;
  }

 private:
  std::filesystem::path m_file;
  Parse m_parse;
  mutable std::mutex m_mutex;
  mutable OpenFileVersion m_version;
  mutable std::shared_ptr<const Value> m_value;
};

}  // namespace tokenbed
