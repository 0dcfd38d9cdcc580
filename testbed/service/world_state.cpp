#include "testbed/service/world_state.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/text_convert.h"
#include "testbed/service/whole_file.h"

namespace testsvc {
namespace {

using nlohmann::ordered_json;

void PutText(ordered_json& object, const char* name, const ws::OptionalText& text) {
  if (text) object[name] = WideToUtf8(*text);
}

ws::OptionalText TextOf(const ordered_json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end()) return std::nullopt;
  return Utf8ToWide(found->get<std::string>());
}

ordered_json ToJson(const WorldCertificate& certificate) {
  ordered_json object = ordered_json::object();
  PutText(object, "serialNumber", certificate.record.serialNumber);
  PutText(object, "thumbprint", certificate.record.thumbprint);
  PutText(object, "certType", certificate.record.certType);
  object["certificationId"] = certificate.record.certificationId;
  PutText(object, "subjectDn", certificate.record.subjectDn);
  PutText(object, "emailContract", certificate.record.emailContract);
  PutText(object, "phone", certificate.phone);
  PutText(object, "email", certificate.email);
  if (certificate.requestId) object["requestId"] = *certificate.requestId;
  PutText(object, "replaces", certificate.replaces);
  return object;
}

WorldCertificate CertificateFromJson(const ordered_json& object) {
  if (!object.is_object()) throw std::invalid_argument("a certificate must be a JSON object");
  WorldCertificate certificate;
  certificate.record.serialNumber = TextOf(object, "serialNumber");
  if (!certificate.record.serialNumber) throw std::invalid_argument("a certificate without serialNumber");
  certificate.record.thumbprint = TextOf(object, "thumbprint");
  certificate.record.certType = TextOf(object, "certType");
  certificate.record.certificationId = object.value("certificationId", 0);
  certificate.record.subjectDn = TextOf(object, "subjectDn");
  certificate.record.emailContract = TextOf(object, "emailContract");
  certificate.phone = TextOf(object, "phone");
  certificate.email = TextOf(object, "email");
  if (object.contains("requestId")) certificate.requestId = object.at("requestId").get<int>();
  certificate.replaces = TextOf(object, "replaces");
  return certificate;
}

WorldState StateFromJson(const ordered_json& json) {
  if (!json.is_object() || !json.contains("certificates") || !json.at("certificates").is_array() ||
      !json.contains("doneRequests") || !json.at("doneRequests").is_array()) {
    throw std::invalid_argument("the arrays certificates and doneRequests expected");
  }
  WorldState state;
  for (const ordered_json& certificate : json.at("certificates")) {
    state.certificates.push_back(CertificateFromJson(certificate));
  }
  for (const ordered_json& requestId : json.at("doneRequests")) state.doneRequests.insert(requestId.get<int>());
  return state;
}

}  // namespace

std::optional<WorldState> ReadWorldState(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) {
    if (!std::filesystem::exists(path)) return std::nullopt;
    throw std::runtime_error("cannot read the world state " + path.string());
  }
  try {
    return StateFromJson(ordered_json::parse(file));
  } catch (const std::exception& error) {
    throw std::runtime_error(path.string() + " holds no world state (" + error.what() +
                             "); remove it to start the world anew");
  }
}

void WriteWorldState(const std::filesystem::path& path, const WorldState& state) {
  ordered_json json = ordered_json::object();
  json["certificates"] = ordered_json::array();
  for (const WorldCertificate& certificate : state.certificates) json["certificates"].push_back(ToJson(certificate));
  json["doneRequests"] = state.doneRequests;
  WriteWholeFile(path, json.dump(2) + "\n");
}

}  // namespace testsvc
