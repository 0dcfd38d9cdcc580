#include "core/challenge_record.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "core/log.h"
#include "platform/file_bytes.h"
#include "platform/text_convert.h"

namespace {

constexpr std::wstring_view kRecordKey = L"RN= ";

// The record's text, empty for a missing file; nothing when the file is there but cannot be read.
std::optional<std::wstring> ReadRecord(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return std::wstring();
  const std::optional<std::string> bytes = ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  return Utf16LeToWide(FromTextModeBytes(*bytes));
}

bool WriteBeside(const std::string& path, const std::string& bytes) {
  const std::string fresh = path + ".new";
  {
    std::ofstream file(fresh, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
      WriteLog("The challenge record could not be written: %s", std::strerror(errno));
      std::remove(fresh.c_str());
      return false;
    }
  }
  if (std::rename(fresh.c_str(), path.c_str()) != 0) {
    WriteLog("The challenge record could not be replaced: %s", std::strerror(errno));
    std::remove(fresh.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::wstring WithChallengeRecorded(std::wstring_view content, std::wstring_view challenge) {
  std::wstring text(content);
  const std::size_t key = text.find(kRecordKey);
  if (key != std::wstring::npos) {
    const std::size_t value = key + kRecordKey.size();
    const std::size_t lineEnd = text.find(L'\n', value);
    text.replace(value, (lineEnd == std::wstring::npos ? text.size() : lineEnd) - value, challenge);
    return text;
  }
  if (!text.empty()) text += L'\n';
  text.append(kRecordKey).append(challenge) += L'\n';
  return text;
}

// A record the holder made read-only is left as it is, also for an owner whom the system would let write.
bool IsReadOnly(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) return false;
  const auto writable = std::filesystem::perms::owner_write;
  return (status.permissions() & writable) == std::filesystem::perms::none || access(path.c_str(), W_OK) != 0;
}

bool RecordChallenge(const std::string& path, std::wstring_view challenge) {
  if (IsReadOnly(path)) {
    WriteLog("The challenge record is read-only and is left as it is");
    return false;
  }
  const std::optional<std::wstring> content = ReadRecord(path);
  if (!content) {
    WriteLog("The challenge record could not be read");
    return false;
  }
  return WriteBeside(path, ToTextModeBytes(WideToUtf16Le(WithChallengeRecorded(*content, challenge))));
}
