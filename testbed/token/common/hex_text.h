#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tokenbed {

// Lower-case hexadecimal of the bytes, and back (none for text that is not whole hexadecimal bytes).
std::string HexEncode(std::string_view bytes);
std::optional<std::string> HexDecode(std::string_view hex);

}  // namespace tokenbed
