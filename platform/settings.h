#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The settings file stands in for the registry: an INI file whose sections are registry key paths
// (for example "[SOFTWARE\ZEL\ZEL Keyward 1.0]") and whose values keep the registry's value names.
// The installation's own settings (service, keys, files, time-outs) live in section "[Installation]".
//
// Format: "[section]" lines, "name=value" lines, blank lines and lines starting with ';' or '#'.
// Names are trimmed; a value is everything after the first '=' up to the line end, kept as it is
// (trailing blanks are part of the value, as in a registry string).
namespace settings {

// $ZEL_KEYWARD_SETTINGS, else ~/.config/zel-keyward/settings.ini when it exists,
// else /etc/zel-keyward/settings.ini.
std::filesystem::path SettingsFilePath();

// The value, or nothing when the file, the section or the value is missing. The file is read anew
// on every call; a file that others may read is used with a warning in the log (once per process).
std::optional<std::string> Read(std::string_view section, std::string_view name);

}  // namespace settings
