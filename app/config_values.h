#pragma once

#include <optional>
#include <string>

#include "app/remote_config.h"

// What the downloaded configuration sets in the main window, and the rules by which a file's values
// are taken.
struct ConfigValues {
  bool onlineServices = true;  // the service items of the tree's certificate branch
  int configId01 = 30;         // stored, not used
  std::wstring tickerText;
  std::wstring linkUrl;  // opened by a click on the ticker (only when a web address)
  std::string wsUrl;     // the web-service endpoint, UTF-8
  std::wstring downloadBaseUrl;
  std::optional<std::wstring> webPanelUrl;  // set: the web panel shows this address
  std::wstring configId11;
  std::wstring configId22;
  std::wstring configId32;
};

// Applies the file's keys in their order: "ID06=" 0 turns the service items off (any other number,
// or no key, on), "ID04=" only when not empty, "ID05=" also when empty. The endpoint ("ID07=") and the
// update base ("ID08=") are taken only from a file fetched over https (overTls) and only when they are
// https addresses, since anyone on the way of a plain HTTP file could otherwise send the service calls
// and the updates elsewhere; anything else is logged and left as it was.
void ApplyRemoteConfig(const RemoteConfig& config, bool overTls, ConfigValues& values);
