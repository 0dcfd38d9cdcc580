#pragma once

#include <optional>
#include <string>
#include <string_view>

// The downloaded configuration file "zel_rar11_v1_mgr.cfg": lines of a key such as "ID07=" and its
// value. A key is found at its first occurrence anywhere in the text (also inside another value);
// the value runs to the next line feed and loses surrounding blanks, tabs, CR and LF.
struct RemoteConfig {
  std::optional<std::wstring> id06;  // 0: no service items in the tree
  std::optional<std::wstring> id01;  // stored, not used
  std::optional<std::wstring> id04;  // ticker text (when not empty)
  std::optional<std::wstring> id05;  // ticker link
  std::optional<std::wstring> id07;  // web-service endpoint
  std::optional<std::wstring> id08;  // base of the update files
  std::optional<std::wstring> id09;  // web panel page
  std::optional<std::wstring> id11;  // stored, not used
  std::optional<std::wstring> id22;  // stored, not used
  std::optional<std::wstring> id32;  // stored, not used
};

inline constexpr std::string_view kRemoteConfigFileName = "zel_rar11_v1_mgr.cfg";

RemoteConfig ParseRemoteConfig(std::wstring_view text);

// The value of the first occurrence of the key, or nothing when the key is absent.
std::optional<std::wstring> FindConfigValue(std::wstring_view text, std::wstring_view key);

// An optional sign and leading decimal digits; anything else reads as 0.
int ReadConfigInteger(std::wstring_view value);
