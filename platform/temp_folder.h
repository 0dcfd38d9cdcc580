#pragma once

#include <string>

// The program's private temporary folder: "$TMPDIR/zel-keyward-<uid>/" (TMPDIR defaulting to /tmp),
// created with mode 0700. A folder that is a symbolic link, is not a directory or belongs to another
// user is refused, since the log, the deciphered language text and the downloaded updater live there.
// Returns the path ending in "/", or empty text when the folder cannot be made safe.
std::string GetPrivateTempPath();
