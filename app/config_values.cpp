#include "app/config_values.h"

#include "core/log.h"
#include "core/web_address.h"
#include "platform/text_convert.h"

void ApplyRemoteConfig(const RemoteConfig& config, bool overTls, ConfigValues& values) {
  values.onlineServices = !(config.id06 && ReadConfigInteger(*config.id06) == 0);
  if (config.id01) values.configId01 = ReadConfigInteger(*config.id01);
  if (config.id04 && !config.id04->empty()) values.tickerText = *config.id04;
  if (config.id05) values.linkUrl = *config.id05;
  // The endpoint and the update base steer where PINs, codes and updates go: they are taken only from
  // a file whose server was verified, and only when they are https addresses themselves.
  const auto takeSecureAddress = [overTls](const std::optional<std::wstring>& value, const char* what,
                                           auto take) {
    if (!value) return;
    if (!overTls) {
      WriteLog("Configuration: the %s \"%s\" came over plain HTTP and is not used", what,
               WideToUtf8(*value).c_str());
    } else if (!IsHttpsAddress(*value)) {
      WriteLog("Configuration: the %s \"%s\" is not an https address and is not used", what,
               WideToUtf8(*value).c_str());
    } else {
      take(*value);
    }
  };
  takeSecureAddress(config.id07, "service endpoint", [&](const std::wstring& url) { values.wsUrl = WideToUtf8(url); });
  takeSecureAddress(config.id08, "update base", [&](const std::wstring& url) { values.downloadBaseUrl = url; });
  if (config.id09) values.webPanelUrl = *config.id09;
  if (config.id11) values.configId11 = *config.id11;
  if (config.id22) values.configId22 = *config.id22;
  if (config.id32) values.configId32 = *config.id32;
}
