#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "testbed/token/common/parsed_file.h"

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
  // One container name of the token, without copying its record; none when the object has no name.
  std::optional<std::string> ContainerName(const std::string& serial, const std::string& objectKey) const;
  void Update(const std::string& serial, const std::function<void(TokenRecord&)>& change) const;

 private:
  TokenRecord FreshRecord() const;

  std::filesystem::path File() const { return m_folder / "tokens.json"; }

  std::filesystem::path m_folder;
  int m_defaultUserTries;
  int m_defaultSoTries;

  // Read on every attribute call that needs a container name, so kept parsed until the file changes.
  ParsedFile<std::map<std::string, TokenRecord>> m_records;
};

}  // namespace tokenbed
