#include "platform/file_bytes.h"

#include <fstream>
#include <ios>
#include <iterator>

std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  // A read error (a folder, a failing device) is thrown from inside the stream buffer.
  try {
    std::string bytes(std::istreambuf_iterator<char>(file), {});
    if (file.bad()) return std::nullopt;
    return bytes;
  } catch (const std::ios_base::failure&) {
    return std::nullopt;
  }
}
