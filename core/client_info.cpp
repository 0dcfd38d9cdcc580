#include "core/client_info.h"

#include "platform/text_convert.h"

nlohmann::ordered_json BuildClientInfoJson(const ClientInfo& info) {
  nlohmann::ordered_json json;
  json["version"] = info.version;
  json["releaseDt"] = info.releaseDt;
  return json;
}

std::wstring GetClientInfoJson() { return Utf8ToWide(BuildClientInfoJson(ClientInfo{}).dump()); }
