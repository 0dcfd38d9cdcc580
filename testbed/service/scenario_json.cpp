/*
 * Reads a Scenario from JSON, rejecting unknown keys at every level and naming the faulty place
 * with a dotted path such as operations.getTokenInfo[2].fault. Each operation name maps to a queue
 * of answers in array order, and each default maps to one answer. Each file path maps to content
 * taken from inline text with ${name} substitution, from base64 or from a file on disk. Operation
 * names are checked through ws::OperationFromName before their answers are read.
 */
#include "testbed/service/scenario_json.h"

#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

#include "core/base64.h"
#include "testbed/service/value_json.h"

namespace testsvc {
namespace {

using nlohmann::json;

// Also throws when the value is not an object, so this one call gives every caller its shape
// check.
void OnlyKnownKeys(const json& object, const std::set<std::string>& known, const std::string& where) {
  if (!object.is_object()) throw std::invalid_argument(where + " must be a JSON object");
  for (const auto& [key, value] : object.items()) {
    if (!known.contains(key)) throw std::invalid_argument(where + ": unknown key \"" + key + "\"");
  }
}

std::chrono::milliseconds Milliseconds(const json& object, const char* key) {
  // A missing key gives 0 ms; a present key of a non-numeric type makes nlohmann::json throw its
  // own type_error.
  return std::chrono::milliseconds(object.value(key, 0));
}

Answer AnswerFromJson(const json& object, const std::string& where) {
  OnlyKnownKeys(object, {"response", "issueCertificates", "fault", "body", "raw", "httpStatus", "drop", "stallMs",
                         "delayMs"},
                where);
  // Counts the keys that pick a kind; httpStatus and delayMs are left out because they also adjust
  // other kinds. For example, {"fault":{}, "body":"x"} counts 2 and is rejected.
  const int kinds = static_cast<int>(object.contains("response")) + object.contains("fault") +
                    object.contains("body") + object.contains("raw") + object.contains("drop") +
                    object.contains("stallMs");
  if (kinds > 1) throw std::invalid_argument(where + ": more than one kind of answer");
  Answer answer;
  if (object.contains("fault")) {
    const json& fault = object.at("fault");
    OnlyKnownKeys(fault, {"soapVersion", "code", "string"}, where + ".fault");
    // Defaults: SOAP 1.1, code SOAP-ENV:Server, empty fault string.
    const std::string version = fault.value("soapVersion", std::string("1.1"));
    if (version != "1.1" && version != "1.2") throw std::invalid_argument(where + ".fault: soapVersion 1.1 or 1.2");
    answer = Answer::Fault(version == "1.2" ? SoapVersion::Soap12 : SoapVersion::Soap11,
                           fault.value("code", std::string("SOAP-ENV:Server")), fault.value("string", std::string()));
  } else if (object.contains("body")) {
    answer = Answer::Body(object.at("body").get<std::string>());
  } else if (object.contains("raw")) {
    answer = Answer::Raw(object.at("raw").get<std::string>());
  } else if (object.value("drop", false)) {
    answer = Answer::Drop();
  } else if (object.contains("stallMs")) {
    answer = Answer::Stall(Milliseconds(object, "stallMs"));
  } else if (object.contains("response")) {
    // null means an accepted answer without return; an object is read into the default-constructed
    // empty response.
    if (object.at("response").is_null()) {
      answer = Answer::WithoutReturn();
    } else {
      try {
        FromJson(object.at("response"), *answer.response);
      } catch (const std::exception& error) {
        // Rewraps any reader error as invalid_argument carrying the path, as the header states for
        // all errors.
        throw std::invalid_argument(where + ".response: " + error.what());
      }
    }
    answer.issueCertificates = object.value("issueCertificates", false);
  } else if (object.contains("httpStatus")) {
    answer = Answer::HttpError(object.at("httpStatus").get<int>());
  }
  // Applied after the kind is built, so it overrides any factory's status: a fault with httpStatus
  // 200 goes out as 200 instead of 500.
  if (object.contains("httpStatus")) answer.httpStatus = object.at("httpStatus").get<int>();
  // For Stall the delay field already holds the stall time, so delayMs must not overwrite it; on a
  // stall delayMs is accepted but ignored.
  if (answer.kind != Answer::Kind::Stall) answer.delay = Milliseconds(object, "delayMs");
  return answer;
}

std::string Substituted(std::string text, const std::map<std::string, std::string>& substitutions) {
  // Names are applied in the map's sorted order, so a value holding a placeholder for a later name
  // is expanded in turn, while one for an earlier name stays as written.
  for (const auto& [name, value] : substitutions) {
    const std::string placeholder = "${" + name + "}";
    // The search resumes after the inserted value, so a value containing its own placeholder
    // cannot loop: with x mapped to "${x}", the text "${x}" stays "${x}".
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
      text.replace(at, placeholder.size(), value);
    }
  }
  return text;
}

ServedFile FileFromJson(const json& object, const std::string& where,
                        const std::map<std::string, std::string>& substitutions) {
  // text, base64 and path are tried in that order without checking that only one is given; with
  // none of them the content is empty.
  OnlyKnownKeys(object, {"text", "base64", "path", "status", "chunkBytes", "chunkDelayMs"}, where);
  ServedFile file;
  file.status = object.value("status", 200);
  if (object.contains("text")) {
    file.content = Substituted(object.at("text").get<std::string>(), substitutions);
  } else if (object.contains("base64")) {
    const auto bytes = Base64DecodeRaw(object.at("base64").get<std::string>());
    if (!bytes) throw std::invalid_argument(where + ": base64 does not decode");
    file.content = *bytes;
  } else if (object.contains("path")) {
    std::ifstream input(object.at("path").get<std::string>(), std::ios::binary);
    if (!input) throw std::invalid_argument(where + ": cannot read " + object.at("path").get<std::string>());
    // Reads the whole file in binary mode, so the bytes are served unchanged; substitution applies
    // only to text.
    file.content.assign(std::istreambuf_iterator<char>(input), {});
  }
  // 0 keeps the file in one piece, as ServedFile describes.
  file.chunkBytes = object.value("chunkBytes", std::size_t{0});
  file.chunkDelay = Milliseconds(object, "chunkDelayMs");
  return file;
}

ws::Operation OperationNamed(const std::string& name, const std::string& where) {
  ws::Operation operation{};
  if (!ws::OperationFromName(name, operation)) throw std::invalid_argument(where + ": no operation \"" + name + "\"");
  return operation;
}

}  // namespace

// Each section is optional; missing ones default to empty objects, so {} is a valid scenario with
// no queues, defaults or files.
Scenario ScenarioFromJson(const json& scenarioJson, const std::map<std::string, std::string>& substitutions) {
  OnlyKnownKeys(scenarioJson, {"operations", "defaults", "files"}, "scenario");
  Scenario scenario;
  const json operations = scenarioJson.value("operations", json::object());
  const json defaults = scenarioJson.value("defaults", json::object());
  const json files = scenarioJson.value("files", json::object());
  for (const auto& [name, answers] : operations.items()) {
    const std::string where = "operations." + name;
    // The queue entry is created before the array check; a throw discards the partly built
    // scenario anyway.
    std::vector<Answer>& queue = scenario.answers[OperationNamed(name, where)];
    if (!answers.is_array()) throw std::invalid_argument(where + " must be an array of answers");
    for (std::size_t i = 0; i < answers.size(); ++i) {
      queue.push_back(AnswerFromJson(answers[i], where + "[" + std::to_string(i) + "]"));
    }
  }
  for (const auto& [name, answer] : defaults.items()) {
    // A default is one answer object per operation, not an array.
    scenario.defaults[OperationNamed(name, "defaults")] = AnswerFromJson(answer, "defaults." + name);
  }
  for (const auto& [path, file] : files.items()) {
    // The key is stored as written and is matched against request paths without the leading "/".
    scenario.files[path] = FileFromJson(file, "files." + path, substitutions);
  }
  return scenario;
}

}  // namespace testsvc
