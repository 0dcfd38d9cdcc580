#pragma once

#include <istream>
#include <optional>
#include <string>

// The whole content of a file, or nothing when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::string& path);

// The rest of an open stream, or nothing when a read fails (a folder, a failing device).
std::optional<std::string> ReadStreamBytes(std::istream& stream);
