#pragma once

#include <string>

#include "update/version_rules.h"

// The About box's product line: "ZEL Keyward Version " and the file version as its rules write it
// ("2.5" when the last two parts are 0, all four parts otherwise, nothing for 0.0.0.0).
std::wstring AboutVersionLine(const update::FileVersion& version);
