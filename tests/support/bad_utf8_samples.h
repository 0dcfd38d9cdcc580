#pragma once

#include <string>
#include <vector>

// Byte sequences that are no UTF-8, one of each kind, in short texts, with what they read as when each
// bad sequence is one U+FFFD and the bytes after it start afresh (platform/text_convert.h).
namespace test_texts {

struct BadBytes {
  const char* name;
  std::string bytes;
  std::wstring read;
};

std::vector<BadBytes> BadUtf8();

}  // namespace test_texts
