#include "platform/text_lines.h"

std::vector<std::wstring_view> SplitLines(std::wstring_view text) {
  std::vector<std::wstring_view> lines;
  std::size_t lineStart = 0;
  for (std::size_t pos = text.find_first_of(kLineBreaks); pos != std::wstring_view::npos;
       pos = text.find_first_of(kLineBreaks, lineStart)) {
    lines.push_back(text.substr(lineStart, pos - lineStart));
    lineStart = text.substr(pos).starts_with(L"\r\n") ? pos + 2 : pos + 1;
  }
  lines.push_back(text.substr(lineStart));
  return lines;
}
