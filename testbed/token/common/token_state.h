#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <sys/types.h>

// The module's side file "tokens.json" in the state folder: per token serial, the label set through
// EP_setTokenName, the PIN retry counters and the container names of the token's objects. PINs are
// never kept here.
namespace tokenbed {

struct PinCounter {
  int maxTries = 0;
  int triesLeft = 0;

  bool IsLocked() const { return triesLeft == 0; }
  bool operator==(const PinCounter&) const = default;
};

struct TokenRecord {
  std::optional<std::string> label;  // none: the label SoftHSM2 keeps
  PinCounter user;
  PinCounter so;
  std::map<std::string, std::string> containers;  // object identity key -> container name
};

class TokenStateStore {
 public:
  // Tokens without a record get full counters with these maximum tries.
  TokenStateStore(std::filesystem::path folder, int defaultUserTries, int defaultSoTries);

  TokenRecord Read(const std::string& serial) const;
  void Update(const std::string& serial, const std::function<void(TokenRecord&)>& change) const;

 private:
  TokenRecord FreshRecord() const;

  std::filesystem::path File() const { return m_folder / "tokens.json"; }

  std::filesystem::path m_folder;
  int m_defaultUserTries;
  int m_defaultSoTries;

  // The file is read on every attribute lookup; its parsed records are kept until the file changes
  // (every write renames a new file into place, so its identity and time change).
  struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    long long modifiedNs = 0;
    off_t size = -1;
    bool operator==(const FileVersion&) const = default;
  };
  mutable std::mutex m_cacheMutex;
  mutable std::optional<FileVersion> m_cachedVersion;
  mutable std::map<std::string, TokenRecord> m_cachedRecords;
};

}  // namespace tokenbed
