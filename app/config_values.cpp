#include "app/config_values.h"

#include "core/log.h"
#include "core/web_address.h"
#include "platform/text_convert.h"

void ApplyRemoteConfig(const RemoteConfig& config, ConfigValues& values) {
  values.onlineServices = !(config.id06 && ReadConfigInteger(*config.id06) == 0);
  if (config.id01) values.configId01 = ReadConfigInteger(*config.id01);
  if (config.id04 && !config.id04->empty()) values.tickerText = *config.id04;
  if (config.id05) values.linkUrl = *config.id05;
  if (config.id07) {
    if (IsHttpsAddress(*config.id07)) {
      values.wsUrl = WideToUtf8(*config.id07);
    } else {
      WriteLog("Configuration: the service endpoint \"%s\" is not an https address and is not used",
               WideToUtf8(*config.id07).c_str());
    }
  }
  if (config.id08) {
    if (IsHttpsAddress(*config.id08)) {
      values.downloadBaseUrl = *config.id08;
    } else {
      WriteLog("Configuration: the update base \"%s\" is not an https address and is not used",
               WideToUtf8(*config.id08).c_str());
    }
  }
  if (config.id09) values.webPanelUrl = *config.id09;
  if (config.id11) values.configId11 = *config.id11;
  if (config.id22) values.configId22 = *config.id22;
  if (config.id32) values.configId32 = *config.id32;
}
