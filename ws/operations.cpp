/*
 * Converts operations to wire names and back through one table expanded from the operation list,
 * and builds the SOAPAction from them.
 */
#include "ws/operations.h"

#include <array>
#include <utility>

namespace ws {
namespace {

constexpr std::array kOperations = {
#define KW_WS_NAME_ENTRY(Enum, wireName) std::pair{Operation::Enum, std::string_view(#wireName)},
    KW_WS_OPERATIONS(KW_WS_NAME_ENTRY)
#undef KW_WS_NAME_ENTRY
};

}  // namespace

std::string_view OperationName(Operation operation) {
  for (const auto& [entry, name] : kOperations) {
    if (entry == operation) return name;
  }
  // Empty only for a value outside the list.
  return {};
}

bool OperationFromName(std::string_view name, Operation& operation) {
  for (const auto& [entry, entryName] : kOperations) {
    if (entryName == name) {
      operation = entry;
      return true;
    }
  }
  return false;
}

// Nothing is inserted between the parts: namespace "ns/" and SendCsr give
// "ns/TokenWS/sendCsrRequest".
std::string SoapAction(std::string_view serviceNamespace, Operation operation) {
  std::string action(serviceNamespace);
  action += "TokenWS/";
  action += OperationName(operation);
  action += "Request";
  return action;
}

}  // namespace ws
