#pragma once

#include <string_view>

#include "ui/win_types.h"

// The colour of a sticker colour text from the service: six or three hexadecimal digits, red first,
// with or without a leading "#" ("#FF0000" is red, 0x0000FF; "0a8" is 0x88AA00). A text of another
// length, or whose digits are not hexadecimal, gives black (0).
COLORREF ParseHexColor(std::string_view text);
