#include "testbed/token/common/token_state.h"

#include <sys/stat.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "testbed/token/common/hex_text.h"
#include "testbed/token/common/locked_file.h"

namespace tokenbed {
namespace {

using Json = nlohmann::json;

PinCounter CounterFromJson(const Json& json, const PinCounter& fallback) {
  if (!json.is_object()) return fallback;
  PinCounter counter;
  counter.maxTries = std::clamp(json.value("maxTries", fallback.maxTries), 1, 255);
  counter.triesLeft = std::clamp(json.value("triesLeft", counter.maxTries), 0, counter.maxTries);
  return counter;
}

Json CounterToJson(const PinCounter& counter) {
  return Json{{"maxTries", counter.maxTries}, {"triesLeft", counter.triesLeft}};
}

TokenRecord RecordFromJson(const Json& json, TokenRecord record) {
  if (!json.is_object()) return record;
  if (json.contains("label") && json["label"].is_string()) record.label = HexDecode(json["label"].get<std::string>());
  record.user = CounterFromJson(json.value("userPin", Json()), record.user);
  record.so = CounterFromJson(json.value("soPin", Json()), record.so);
  const Json containers = json.value("containers", Json::object());
  for (const auto& [key, hex] : containers.items()) {
    if (!hex.is_string()) continue;
    if (auto name = HexDecode(hex.get<std::string>())) record.containers[key] = std::move(*name);
  }
  return record;
}

Json RecordToJson(const TokenRecord& record) {
  Json json{{"userPin", CounterToJson(record.user)}, {"soPin", CounterToJson(record.so)}};
  // Labels and names are kept as the caller's bytes, which need not be valid UTF-8.
  if (record.label) json["label"] = HexEncode(*record.label);
  Json containers = Json::object();
  for (const auto& [key, name] : record.containers) containers[key] = HexEncode(name);
  json["containers"] = std::move(containers);
  return json;
}

Json ReadTokens(const std::filesystem::path& file) {
  const auto text = ReadFileIfExists(file);
  if (!text) return Json::object();
  Json json = Json::parse(*text, nullptr, false);
  if (!json.is_object() || !json.contains("tokens") || !json["tokens"].is_object()) return Json::object();
  return json["tokens"];
}

}  // namespace

TokenStateStore::TokenStateStore(std::filesystem::path folder, int defaultUserTries, int defaultSoTries)
    : m_folder(std::move(folder)), m_defaultUserTries(defaultUserTries), m_defaultSoTries(defaultSoTries) {}

TokenRecord TokenStateStore::FreshRecord() const {
  TokenRecord record;
  record.user = {m_defaultUserTries, m_defaultUserTries};
  record.so = {m_defaultSoTries, m_defaultSoTries};
  return record;
}

TokenRecord TokenStateStore::Read(const std::string& serial) const {
  struct stat st {};
  if (::stat(File().c_str(), &st) != 0) return FreshRecord();
  const FileVersion version{st.st_dev, st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec, st.st_size};
  std::lock_guard lock(m_cacheMutex);
  if (m_cachedVersion != version) {
    // Writers replace the file whole, so it can be read without their lock.
    m_cachedRecords.clear();
    const Json tokens = ReadTokens(File());
    for (const auto& [tokenSerial, json] : tokens.items()) {
      m_cachedRecords.emplace(tokenSerial, RecordFromJson(json, FreshRecord()));
    }
    m_cachedVersion = version;
  }
  const auto found = m_cachedRecords.find(serial);
  return found == m_cachedRecords.end() ? FreshRecord() : found->second;
}

void TokenStateStore::Update(const std::string& serial, const std::function<void(TokenRecord&)>& change) const {
  std::filesystem::create_directories(m_folder);
  FileLock lock(File());
  Json tokens = ReadTokens(File());
  TokenRecord record = RecordFromJson(tokens.value(serial, Json()), FreshRecord());
  change(record);
  tokens[serial] = RecordToJson(record);
  ReplaceFile(File(), Json{{"tokens", tokens}}.dump(2) + '\n');
}

}  // namespace tokenbed
