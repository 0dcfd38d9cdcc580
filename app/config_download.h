#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

// The download of the configuration file "zel_rar11_v1_mgr.cfg" from the download base.

// "<base>/zel_rar11_v1_mgr.cfg": the base ends with a slash, so the address holds two before the
// file name, as servers take it.
std::string RemoteConfigUrl(std::string_view downloadBase);

// The file's text (UTF-8 read as wide text), or nothing when it could not be had: no answer, an HTTP
// error status, a transfer broken off or cut, the time-outs of the ConfigConnectTimeoutSeconds and
// ConfigTimeoutSeconds settings, or the cancel flag. Every failure is logged. The server's certificate
// and name are verified; the agent is "DownloadConfig" over https and "AutoUpdateAgent" otherwise.
std::optional<std::wstring> DownloadRemoteConfig(const std::string& downloadBase, const std::atomic<bool>* cancel);
