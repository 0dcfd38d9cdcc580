#include "testbed/service/value_json.h"

#include <concepts>
#include <stdexcept>
#include <type_traits>

#include "core/base64.h"
#include "platform/text_convert.h"
#include "testbed/service/pin_transport.h"
#include "ws/service_value_members.h"

namespace testsvc {
namespace {

// VisitFields(value, visit) calls visit("name", value.name) for every member in wire order.
#define KW_VISIT_FIELD(member) visit(#member, value.member);
#define KW_DEFINE_VISIT_FIELDS(Value, MEMBERS)                    \
  template <class V, class F>                                     \
    requires std::same_as<std::remove_const_t<V>, ws::Value>      \
  void VisitFields(V& value, F&& visit) {                         \
    MEMBERS(KW_VISIT_FIELD)                                       \
  }
KW_WS_VALUE_TYPES(KW_DEFINE_VISIT_FIELDS)
#undef KW_DEFINE_VISIT_FIELDS
#undef KW_VISIT_FIELD

template <class T>
concept Record = requires(T& value) { VisitFields(value, [](const char*, auto&) {}); };

void Read(const nlohmann::json& json, bool& value) { value = json.get<bool>(); }
void Read(const nlohmann::json& json, int& value) { value = json.get<int>(); }
void Read(const nlohmann::json& json, std::int64_t& value) { value = json.get<std::int64_t>(); }
void Read(const nlohmann::json& json, std::wstring& value) {
  if (json.is_object() && json.contains("pin")) {
    value = EncipherServicePin(json.at("pin").get<std::string>(), json.value("prefix", std::string("PIN")));
  } else {
    value = Utf8ToWide(json.get<std::string>());
  }
}
void Read(const nlohmann::json& json, std::string& bytes) {
  const auto decoded = Base64DecodeRaw(json.get<std::string>());
  if (!decoded) throw std::invalid_argument("bytes must be base64 text");
  bytes = *decoded;
}
template <Record T>
void Read(const nlohmann::json& json, T& value);
template <class T>
void Read(const nlohmann::json& json, std::optional<T>& value) {
  if (json.is_null()) {
    value.reset();
  } else {
    Read(json, value.emplace());
  }
}
template <class T>
void Read(const nlohmann::json& json, std::vector<T>& values) {
  values.clear();
  for (const auto& item : json) Read(item, values.emplace_back());
}
template <Record T>
void Read(const nlohmann::json& json, T& value) {
  if (!json.is_object()) throw std::invalid_argument("a record must be a JSON object");
  std::size_t known = 0;
  VisitFields(value, [&](const char* name, auto& member) {
    if (const auto it = json.find(name); it != json.end()) {
      ++known;
      try {
        Read(*it, member);
      } catch (const std::exception& error) {
        throw std::invalid_argument(std::string(name) + ": " + error.what());
      }
    }
  });
  if (known != json.size()) {
    for (const auto& [name, item] : json.items()) {
      bool found = false;
      VisitFields(value, [&](const char* member, auto&) { found = found || name == member; });
      if (!found) throw std::invalid_argument("unknown member \"" + name + "\"");
    }
  }
}

nlohmann::ordered_json Write(bool value) { return value; }
nlohmann::ordered_json Write(int value) { return value; }
nlohmann::ordered_json Write(std::int64_t value) { return value; }
nlohmann::ordered_json Write(const std::wstring& value) { return WideToUtf8(value); }
nlohmann::ordered_json Write(const std::string& bytes) { return Base64EncodeStd(bytes); }
template <Record T>
nlohmann::ordered_json Write(const T& value);
template <class T>
nlohmann::ordered_json Write(const std::vector<T>& values) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const T& item : values) array.push_back(Write(item));
  return array;
}
template <Record T>
nlohmann::ordered_json Write(const T& value) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  VisitFields(value, [&]<class M>(const char* name, const M& member) {
    if constexpr (requires { member.has_value(); }) {
      if (member) object[name] = Write(*member);
    } else if constexpr (requires { member.empty(); } && !std::same_as<M, std::wstring>) {
      if (!member.empty()) object[name] = Write(member);
    } else {
      object[name] = Write(member);
    }
  });
  return object;
}

}  // namespace

void FromJson(const nlohmann::json& json, ws::TokenWsResponse& value) { Read(json, value); }
void FromJson(const nlohmann::json& json, ws::TokenWsRequest& value) { Read(json, value); }

nlohmann::ordered_json ToJson(const ws::TokenWsRequest& value) { return Write(value); }
nlohmann::ordered_json ToJson(const ws::TokenWsResponse& value) { return Write(value); }

}  // namespace testsvc
