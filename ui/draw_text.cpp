#include "ui/draw_text.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/letter_bounds.h"
#include "platform/text_lines.h"

namespace ui {
namespace {

std::wstring ExpandTabs(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c != L'\t') {
      out += c;
      continue;
    }
    const std::size_t lastBreak = out.find_last_of(kLineBreaks);
    const std::size_t lineStart = lastBreak == std::wstring::npos ? 0 : lastBreak + 1;
    out.append(8 - (out.size() - lineStart) % 8, L' ');
  }
  return out;
}

// What a word wider than a line becomes.
enum class LongWords { StandAlone, Broken };

// How many characters of the text's start, in whole letters, fit the width with the tail after them:
// found by the partial extents, then measured as drawn, which the extents may fall short of (they count
// a right-to-left letter at the end as no width; a tail may sit closer or wider). Zero when no letter fits.
// The letters are those of a line the text is part of, from `offset` on, where a letter starts.
std::size_t FittingLength(wxDC& dc, const std::wstring& text, const LetterBounds& letters, std::size_t offset,
                          int width, const std::wstring& tail = std::wstring()) {
  wxArrayInt ends;
  dc.GetPartialTextExtents(text, ends);
  const int room = tail.empty() ? width : width - dc.GetTextExtent(tail).x;
  std::size_t length = 0;
  while (length < text.size() && length < ends.size() && ends[length] <= room) ++length;
  const auto letterStart = [&](std::size_t pos) { return letters.LetterStart(offset + pos) - offset; };
  length = letterStart(length);
  while (length > 0 && dc.GetTextExtent(text.substr(0, length) + tail).x > width) length = letterStart(length - 1);
  return length;
}

// The first blank at or after `pos` that is a letter of its own (npos: none): where a line may break
// and the blank go.
std::size_t NextLoneBlank(const std::wstring& line, const LetterBounds& letters, std::size_t pos) {
  pos = line.find(L' ', pos);
  while (pos != std::wstring::npos && !letters.IsLetterOfItsOwn(pos)) pos = line.find(L' ', pos + 1);
  return pos;
}

// Breaks one line at blanks so that each segment fits the width; a word wider than the width stands
// alone or is broken where it must be.
std::vector<std::wstring> BreakAtWords(wxDC& dc, const std::wstring& line, int width, LongWords longWords) {
  // Most lines fit: measured once, not word by word (a leading blank, which the breaking drops, aside).
  if (!line.starts_with(L' ') && dc.GetTextExtent(line).x <= width) return {line};
  const LetterBounds lineLetters(line);
  std::vector<std::wstring> segments;
  std::wstring current;
  std::size_t currentStart = 0;  // where `current` starts in the line while it holds a word alone, or what is left of it
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t wordEnd = NextLoneBlank(line, lineLetters, pos);
    const std::wstring word = line.substr(pos, wordEnd == std::wstring::npos ? std::wstring::npos : wordEnd - pos);
    const std::wstring candidate = current.empty() ? word : current + L" " + word;
    if (!current.empty() && dc.GetTextExtent(candidate).x > width) {
      segments.push_back(current);
      current = word;
      currentStart = pos;
    } else {
      if (current.empty()) currentStart = pos;
      current = candidate;
    }
    // Past the width now, the line holds this one word alone.
    while (longWords == LongWords::Broken && dc.GetTextExtent(current).x > width) {
      const std::size_t fitting = std::max(FittingLength(dc, current, lineLetters, currentStart, width),
                                           lineLetters.LetterEnd(currentStart) - currentStart);
      segments.push_back(current.substr(0, fitting));
      current.erase(0, fitting);
      currentStart += fitting;
    }
    if (wordEnd == std::wstring::npos) break;
    pos = wordEnd + 1;
  }
  segments.push_back(current);
  return segments;
}

// The line cut after as many whole letters as fit before "…" (none, where none fits); whole when it fits.
std::wstring EndEllipsis(wxDC& dc, const std::wstring& line, int width) {
  if (dc.GetTextExtent(line).x <= width) return line;
  const std::wstring ellipsis = L"\u2026";
  return line.substr(0, FittingLength(dc, line, LetterBounds(line), 0, width, ellipsis)) + ellipsis;
}

// The text is measured only when its alignment needs its width: every measure lays the text out anew.
int AlignedX(wxDC& dc, const std::wstring& text, const wxRect& rect, unsigned format) {
  if (format & DT_CENTER) return rect.x + (rect.width - dc.GetTextExtent(text).x) / 2;
  if (format & DT_RIGHT) return rect.GetRight() + 1 - dc.GetTextExtent(text).x;
  return rect.x;
}

std::wstring BreakText(wxDC& dc, const std::wstring& text, int width, LongWords longWords) {
  std::wstring out;
  for (const std::wstring_view line : SplitLines(text)) {
    for (const std::wstring& segment : BreakAtWords(dc, std::wstring(line), width, longWords)) {
      if (!out.empty()) out += L'\n';
      out += segment;
    }
  }
  return out;
}

}  // namespace

std::wstring RemovePrefixMarks(const std::wstring& text) {
  std::wstring out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'&') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == L'&') {
      out += L'&';
      ++i;
    }  // a single '&' marks the next character and is not drawn
  }
  return out;
}

std::vector<std::wstring> LayOutText(wxDC& dc, const std::wstring& text, int width, unsigned format) {
  std::wstring shown = (format & DT_NOPREFIX) ? text : RemovePrefixMarks(text);
  if (format & DT_EXPANDTABS) shown = ExpandTabs(shown);
  if (format & DT_SINGLELINE) {
    std::erase_if(shown, IsLineBreak);
    return {(format & DT_END_ELLIPSIS) ? EndEllipsis(dc, shown, width) : shown};
  }
  std::vector<std::wstring> lines;
  for (const std::wstring_view line : SplitLines(shown)) {
    if (!(format & DT_WORDBREAK)) {
      lines.emplace_back(line);
      continue;
    }
    for (std::wstring& segment : BreakAtWords(dc, std::wstring(line), width, LongWords::StandAlone)) {
      lines.push_back(std::move(segment));
    }
  }
  return lines;
}

void DrawTextInRect(wxDC& dc, const std::wstring& text, const wxRect& rect, unsigned format) {
  std::optional<wxDCClipper> clipper;
  if (!(format & DT_NOCLIP)) clipper.emplace(dc, rect);

  const int lineHeight = dc.GetCharHeight();
  int y = rect.y;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect.y + (rect.height - lineHeight) / 2;
    if (format & DT_BOTTOM) y = rect.GetBottom() + 1 - lineHeight;
  }
  for (const std::wstring& line : LayOutText(dc, text, rect.width, format)) {
    dc.DrawText(line, AlignedX(dc, line, rect, format), y);
    y += lineHeight;
  }
}

std::wstring BreakTextAtWords(wxDC& dc, const std::wstring& text, int width) {
  return BreakText(dc, text, width, LongWords::StandAlone);
}

std::wstring BreakTextToWidth(wxDC& dc, const std::wstring& text, int width) {
  return BreakText(dc, text, width, LongWords::Broken);
}

}  // namespace ui
