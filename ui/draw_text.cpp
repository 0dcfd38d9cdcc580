#include "ui/draw_text.h"

#include <optional>
#include <utility>
#include <vector>

#include "core/letters.h"

namespace ui {
namespace {

std::wstring ExpandTabs(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c != L'\t') {
      out += c;
      continue;
    }
    const std::size_t lineStart = out.find_last_of(L'\n') == std::wstring::npos ? 0 : out.find_last_of(L'\n') + 1;
    out.append(8 - (out.size() - lineStart) % 8, L' ');
  }
  return out;
}

std::vector<std::wstring> SplitLines(const std::wstring& text) {
  std::vector<std::wstring> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
    if (text[i] == L'\n' || text[i] == L'\r') {
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

// What a word wider than a line becomes.
enum class LongWords { StandAlone, Broken };

// How many characters of the run's start fit the width: one character with its marks at least, and
// never a character without the marks that follow it.
std::size_t FittingLength(wxDC& dc, const std::wstring& run, int width) {
  wxArrayInt ends;
  dc.GetPartialTextExtents(run, ends);
  std::size_t length = 0;
  while (length < run.size() && length < ends.size() && ends[length] <= width) ++length;
  length = LetterStart(run, length);
  return length > 0 ? length : LetterEnd(run, 0);
}

// Breaks one line at blanks so that each segment fits the width; a word wider than the width stands
// alone or is broken where it must be.
std::vector<std::wstring> BreakAtWords(wxDC& dc, const std::wstring& line, int width, LongWords longWords) {
  // Most lines fit: measured once, not word by word (a leading blank, which the breaking drops, aside).
  if (!line.starts_with(L' ') && dc.GetTextExtent(line).x <= width) return {line};
  std::vector<std::wstring> segments;
  std::wstring current;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t wordEnd = line.find(L' ', pos);
    const std::wstring word = line.substr(pos, wordEnd == std::wstring::npos ? std::wstring::npos : wordEnd - pos);
    const std::wstring candidate = current.empty() ? word : current + L" " + word;
    if (!current.empty() && dc.GetTextExtent(candidate).x > width) {
      segments.push_back(current);
      current = word;
    } else {
      current = candidate;
    }
    // Past the width now, the line holds this one word alone.
    while (longWords == LongWords::Broken && dc.GetTextExtent(current).x > width) {
      const std::size_t fitting = FittingLength(dc, current, width);
      segments.push_back(current.substr(0, fitting));
      current.erase(0, fitting);
    }
    if (wordEnd == std::wstring::npos) break;
    pos = wordEnd + 1;
  }
  segments.push_back(current);
  return segments;
}

// The line cut after as many characters as fit before "…" (a character never without its marks); whole
// when it fits.
std::wstring EndEllipsis(wxDC& dc, const std::wstring& line, int width) {
  if (dc.GetTextExtent(line).x <= width) return line;
  constexpr wchar_t kEllipsis[] = L"\u2026";
  std::wstring kept = line.substr(0, FittingLength(dc, line, width - dc.GetTextExtent(kEllipsis).x));
  // Measured together, the ellipsis may sit closer or wider; where no character fits, the ellipsis stays alone.
  while (!kept.empty() && dc.GetTextExtent(kept + kEllipsis).x > width) {
    kept.erase(LetterStart(kept, kept.size() - 1));
  }
  return kept + kEllipsis;
}

// The text is measured only when its alignment needs its width: every measure lays the text out anew.
int AlignedX(wxDC& dc, const std::wstring& text, const wxRect& rect, unsigned format) {
  if (format & DT_CENTER) return rect.x + (rect.width - dc.GetTextExtent(text).x) / 2;
  if (format & DT_RIGHT) return rect.GetRight() + 1 - dc.GetTextExtent(text).x;
  return rect.x;
}

std::wstring BreakText(wxDC& dc, const std::wstring& text, int width, LongWords longWords) {
  std::wstring out;
  for (const std::wstring& line : SplitLines(text)) {
    for (const std::wstring& segment : BreakAtWords(dc, line, width, longWords)) {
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
    std::erase_if(shown, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
    return {(format & DT_END_ELLIPSIS) ? EndEllipsis(dc, shown, width) : shown};
  }
  std::vector<std::wstring> lines;
  for (std::wstring& line : SplitLines(shown)) {
    if (!(format & DT_WORDBREAK)) {
      lines.push_back(std::move(line));
      continue;
    }
    for (std::wstring& segment : BreakAtWords(dc, line, width, LongWords::StandAlone)) {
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
