#pragma once

#include <string>

#include "update/version_rules.h"

namespace update {

// The program's own file version: the build's project version in four parts.
FileVersion OwnFileVersion();

// The program's own version text as the check compares it (FormatFileVersion of the above).
std::string GetOwnVersionText();

}  // namespace update
