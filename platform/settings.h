#pragma once

#include <cstdint>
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

// Sets a value, or removes it, keeping every other line of the file; a value new to its section goes at
// the section's end, a section new to the file at the file's end. The file is replaced whole once the
// new text is written (a new file is readable by its owner only). False when it cannot be written.
bool Write(std::string_view section, std::string_view name, std::string_view value);
bool Remove(std::string_view section, std::string_view name);

// What a value kept from the file was read under: the settings written through this process, and the
// file the environment names. A reader that keeps a value reads it again once the stamp has changed;
// a file changed behind the process's back is not looked at again.
struct Stamp {
  std::uint64_t writes = 0;
  std::string namedFile;
  bool operator==(const Stamp&) const = default;
};
Stamp CurrentStamp();

}  // namespace settings
