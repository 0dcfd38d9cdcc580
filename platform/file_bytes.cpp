#include "platform/file_bytes.h"

#include <fstream>
#include <ios>
#include <iterator>

std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return ReadStreamBytes(file);
}

std::optional<std::string> ReadStreamBytes(std::istream& stream) {
  // A read error is thrown from inside the stream buffer, whatever the stream's exception mask.
  try {
    std::string bytes(std::istreambuf_iterator<char>(stream), {});
    if (stream.bad()) return std::nullopt;
    return bytes;
  } catch (const std::ios_base::failure&) {
    return std::nullopt;
  }
}
