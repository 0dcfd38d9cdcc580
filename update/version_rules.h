#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The version texts of the self-update: the program's own file version and the latest version that
// the download location publishes in "VerIns.ini".
namespace update {

// CompareVersions results.
inline constexpr int kRemoteNewer = 1;
inline constexpr int kVersionsEqual = 0;
inline constexpr int kLocalNewer = -1;
inline constexpr int kLocalNotAVersion = -21;
inline constexpr int kRemoteNotAVersion = -22;

// True when every character is a decimal digit '0' to '9' (so also for the empty text).
bool IsAllDigits(std::string_view text);

// Compares two dotted versions of up to four decimal parts. Runs of dots count as one separator and
// leading and trailing dots are ignored; missing trailing parts are 0 (1.2 equals 1.2.0.0). A text
// without any part, with a fifth part, with a part holding anything but digits (a blank, a line end)
// or with a part too large for an int is not a version: -21 for the local text (examined first),
// -22 for the remote one. Otherwise 1 when remote is newer, 0 when equal, -1 when local is newer.
int CompareVersions(std::string_view local, std::string_view remote);

// The published text's first check: it must hold ".0." and not at its very start (so ".0.5" fails
// and "0.0.0.1" passes); the text is taken unchanged, a trailing line end included.
bool PassesVersionTextCheck(std::string_view published);

// A file version in four 16-bit parts, as a program's version resource holds it.
struct FileVersion {
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  std::uint16_t build = 0;
  std::uint16_t revision = 0;
};

// "major.minor.build.revision"; only "major.minor" when build and revision are both 0; empty when
// all four are 0.
std::string FormatFileVersion(const FileVersion& version);

}  // namespace update
