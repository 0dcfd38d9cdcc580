#include "app/config_download.h"

#include "app/remote_config.h"
#include "core/log.h"
#include "core/web_address.h"
#include "platform/download.h"
#include "platform/install_settings.h"
#include "platform/text_convert.h"

namespace {

constexpr long kDefaultConnectTimeoutSeconds = 10;
constexpr long kDefaultTotalTimeoutSeconds = 30;
// The file is a few lines; anything much larger is not a configuration.
constexpr std::size_t kLargestConfig = 64 * 1024;

}  // namespace

std::string RemoteConfigUrl(std::string_view downloadBase) {
  return std::string(downloadBase) + '/' + std::string(kRemoteConfigFileName);
}

std::optional<std::wstring> DownloadRemoteConfig(const std::string& downloadBase, const std::atomic<bool>* cancel) {
  download::Request request;
  request.url = RemoteConfigUrl(downloadBase);
  request.agent = IsHttpsAddress(Utf8ToWide(request.url)) ? "DownloadConfig" : "AutoUpdateAgent";
  request.cancel = cancel;
  // Token events wait for this download: a server that stalls must not hold them up for long.
  request.connectTimeoutSeconds = install::GetNumber(install::kConfigConnectTimeoutSeconds, kDefaultConnectTimeoutSeconds);
  request.totalTimeoutSeconds = install::GetNumber(install::kConfigTimeoutSeconds, kDefaultTotalTimeoutSeconds);
  const download::BodyOutcome outcome = download::DownloadToMemory(request, kLargestConfig);
  if (outcome.result != download::Result::kOk) {
    WriteLog("Configuration download failed: %s", outcome.error.c_str());
    return std::nullopt;
  }
  if (outcome.cut) {
    WriteLog("Configuration download refused: the answer is larger than %zu bytes", kLargestConfig);
    return std::nullopt;
  }
  return Utf8ToWide(outcome.body);
}
