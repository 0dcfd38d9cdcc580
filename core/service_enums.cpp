/*
 * Converts the service's names for request and customer types to and from the enums. Request type
 * names sit in a table whose positions match the RequestType values, so a match's index is the
 * enum value. Customer types use direct comparisons, with ENTERPRISE as the fallback in both
 * directions.
 */
#include "core/service_enums.h"

#include <array>

#include "core/text_helpers.h"

namespace {

// The order must match RequestType, from INITIALIZE at 0 to REVOKE at 13. UNKNOWN_REQUEST_TYPE
// (14) equals the table size.
constexpr std::array<std::wstring_view, 14> kRequestTypeNames = {
    L"INITIALIZE",   L"PERMANENT_INITIALZED", L"LOCK",  L"UNLOCK",      L"CHANGE_SOPIN",
    L"LOST",         L"RE_OPERATION",         L"DELETE_REVOKED_CERT", L"ISSUE", L"RENEWAL",
    L"CHANGE_INFO",  L"REISSUE",              L"COMPENSATION", L"REVOKE",
};

}  // namespace

RequestType RequestTypeFromText(std::wstring_view text) {
  for (std::size_t i = 0; i < kRequestTypeNames.size(); ++i) {
    if (EqualsIgnoringCase(text, kRequestTypeNames[i])) return static_cast<RequestType>(i);
  }
  return UNKNOWN_REQUEST_TYPE;
}

std::wstring RequestTypeToText(int type) {
  // Negative numbers and UNKNOWN_REQUEST_TYPE both fall outside the table and give empty text.
  if (type < 0 || type >= static_cast<int>(kRequestTypeNames.size())) return {};
  return std::wstring(kRequestTypeNames[static_cast<std::size_t>(type)]);
}

CustomerType CustomerTypeFromText(std::wstring_view text) {
  if (EqualsIgnoringCase(text, L"PERSONAL")) return PERSONAL;
  if (EqualsIgnoringCase(text, L"STAFF")) return STAFF;
  return ENTERPRISE;
}

std::wstring CustomerTypeToText(int type) {
  switch (type) {
    case PERSONAL: return L"PERSONAL";
    case STAFF: return L"STAFF";
    default: return L"ENTERPRISE";
  }
}
