#include "testbed/token/common/token_state.h"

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

Json ParseTokens(const std::optional<std::string>& text) {
  if (!text) return Json::object();
  Json json = Json::parse(*text, nullptr, false);
  if (!json.is_object() || !json.contains("tokens") || !json["tokens"].is_object()) return Json::object();
  return json["tokens"];
}

}  // namespace

TokenStateStore::TokenStateStore(std::filesystem::path folder, int defaultUserTries, int defaultSoTries)
    : m_folder(std::move(folder)),
      m_defaultUserTries(defaultUserTries),
      m_defaultSoTries(defaultSoTries),
      m_records(File(), [this](const std::optional<std::string>& text) {
        std::map<std::string, TokenRecord> records;
        const Json tokens = ParseTokens(text);
        for (const auto& [serial, json] : tokens.items()) records.emplace(serial, RecordFromJson(json, FreshRecord()));
        return records;
      }) {}

TokenRecord TokenStateStore::FreshRecord() const {
  TokenRecord record;
  record.user = {m_defaultUserTries, m_defaultUserTries};
  record.so = {m_defaultSoTries, m_defaultSoTries};
  return record;
}

TokenRecord TokenStateStore::Read(const std::string& serial) const {
  const auto records = m_records.Get();
  const auto found = records->find(serial);
  return found == records->end() ? FreshRecord() : found->second;
}

std::optional<std::string> TokenStateStore::ContainerName(const std::string& serial, const std::string& objectKey) const {
  const auto records = m_records.Get();
  const auto record = records->find(serial);
  if (record == records->end()) return std::nullopt;
  const auto name = record->second.containers.find(objectKey);
  if (name == record->second.containers.end()) return std::nullopt;
  return name->second;
}

void TokenStateStore::Update(const std::string& serial, const std::function<void(TokenRecord&)>& change) const {
  std::filesystem::create_directories(m_folder);
  FileLock lock(File());
  Json tokens = ParseTokens(ReadFileIfExists(File()));
  TokenRecord record = RecordFromJson(tokens.value(serial, Json()), FreshRecord());
  change(record);
  tokens[serial] = RecordToJson(record);
  ReplaceFile(File(), Json{{"tokens", tokens}}.dump(2) + '\n');
}

}  // namespace tokenbed
