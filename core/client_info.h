#pragma once

#include <string>

#include <nlohmann/json.hpp>

// What identifies this client and its release to the service.
struct ClientInfo {
  std::string version = "HARD_TOKEN_ZEL_V1";
  std::string releaseDt = "230505";  // YYMMDD
};

nlohmann::ordered_json BuildClientInfoJson(const ClientInfo& info);

// {"version":"HARD_TOKEN_ZEL_V1","releaseDt":"230505"}: compact, members in this order.
std::wstring GetClientInfoJson();
