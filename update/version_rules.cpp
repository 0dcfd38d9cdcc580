/*
 * Reads dotted version texts into four int parts and compares them, checks the published version
 * text, and formats a four-part file version. ParseVersion feeds CompareVersions, and IsAllDigits
 * screens each part before from_chars converts it.
 */
#include "update/version_rules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace update {
namespace {

using VersionParts = std::array<int, 4>;

// Example: "1..2." skips each dot, takes parts 1 and 2, and leaves the rest 0, giving {1,2,0,0}
// with count 2.
std::optional<VersionParts> ParseVersion(std::string_view text) {
  VersionParts parts{};
  std::size_t count = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '.') {
      ++at;
      continue;
    }
    const std::size_t end = std::min(text.find('.', at), text.size());
    const std::string_view part = text.substr(at, end - at);
    at = end;
    // A part is never empty here, because dots are skipped above. IsAllDigits keeps out a leading
    // '-', which from_chars would accept. When count is 4, a fifth part is refused.
    if (count == parts.size() || !IsAllDigits(part)) return std::nullopt;
    const auto [last, error] = std::from_chars(part.data(), part.data() + part.size(), parts[count]);
    // A part past INT_MAX, such as "99999999999", ends with result_out_of_range.
    if (error != std::errc() || last != part.data() + part.size()) return std::nullopt;
    ++count;
  }
  if (count == 0) return std::nullopt;
  return parts;
}

}  // namespace

bool IsAllDigits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int CompareVersions(std::string_view local, std::string_view remote) {
  const auto localParts = ParseVersion(local);
  if (!localParts) return kLocalNotAVersion;
  const auto remoteParts = ParseVersion(remote);
  if (!remoteParts) return kRemoteNotAVersion;
  // Parts are compared from the most significant, and the first difference decides. For local
  // "1.10" against remote "1.9", 9 < 10 gives kLocalNewer.
  for (std::size_t i = 0; i < localParts->size(); ++i) {
    if ((*remoteParts)[i] > (*localParts)[i]) return kRemoteNewer;
    if ((*remoteParts)[i] < (*localParts)[i]) return kLocalNewer;
  }
  return kVersionsEqual;
}

bool PassesVersionTextCheck(std::string_view published) {
  const std::size_t found = published.find(".0.");
  // found >= 1 refuses a match at index 0. "1.0.3" finds ".0." at 1 and passes.
  return found != std::string_view::npos && found >= 1;
}

std::string FormatFileVersion(const FileVersion& version) {
  // A nonzero build or revision keeps all four parts. {2,0,5,0} gives "2.0.5", and {2,0,0,0} falls
  // through to "2.0".
  if (version.build != 0 || version.revision != 0) {
    return std::to_string(version.major) + '.' + std::to_string(version.minor) + '.' + std::to_string(version.build) +
           '.' + std::to_string(version.revision);
  }
  if (version.major != 0 || version.minor != 0) {
    return std::to_string(version.major) + '.' + std::to_string(version.minor);
  }
  return {};
}

}  // namespace update
