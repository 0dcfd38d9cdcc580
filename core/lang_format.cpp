#include "core/lang_format.h"

#include <optional>
#include <vector>

#include "core/log.h"
#include "platform/text_convert.h"

namespace {

// Widths and precisions above this are refused: a file must not make the program build huge texts.
constexpr int kMaxFieldSize = 256;

struct Conversion {
  bool leftAlign = false;
  bool plusSign = false;
  bool spaceSign = false;
  bool alternate = false;
  bool zeroPad = false;
  int width = 0;
  int precision = -1;  // none
  wchar_t type = 0;
};

// A run of literal text, or one conversion.
struct Piece {
  std::wstring_view literal;
  std::optional<Conversion> conversion;
};

LangArgKind KindOf(wchar_t type) {
  return type == L's' || type == L'S' ? LangArgKind::kText : LangArgKind::kInteger;
}

// A decimal field size at pos, or nullopt when it is too large.
std::optional<int> ReadFieldSize(std::wstring_view format, std::size_t& pos) {
  int value = 0;
  while (pos < format.size() && format[pos] >= L'0' && format[pos] <= L'9') {
    value = value * 10 + (format[pos] - L'0');
    if (value > kMaxFieldSize) return std::nullopt;
    ++pos;
  }
  return value;
}

// Length modifiers change nothing here: integers and texts are taken as the caller passed them.
void SkipLengthModifier(std::wstring_view format, std::size_t& pos) {
  for (std::wstring_view modifier : {L"I64", L"I32", L"hh", L"ll", L"h", L"l", L"j", L"z", L"t", L"w", L"I"}) {
    if (format.substr(pos).starts_with(modifier)) {
      pos += modifier.size();
      return;
    }
  }
}

// The conversion after a '%' at pos (just past the '%'); nullopt when it is malformed or of a kind
// that is not offered (%n, %p, floating point, '*' fields, positional arguments).
std::optional<Conversion> ReadConversion(std::wstring_view format, std::size_t& pos) {
  Conversion conversion;
  for (; pos < format.size(); ++pos) {
    const wchar_t flag = format[pos];
    if (flag == L'-') conversion.leftAlign = true;
    else if (flag == L'+') conversion.plusSign = true;
    else if (flag == L' ') conversion.spaceSign = true;
    else if (flag == L'#') conversion.alternate = true;
    else if (flag == L'0') conversion.zeroPad = true;
    else break;
  }
  const auto width = ReadFieldSize(format, pos);
  if (!width) return std::nullopt;
  conversion.width = *width;
  if (pos < format.size() && format[pos] == L'.') {
    ++pos;
    const auto precision = ReadFieldSize(format, pos);
    if (!precision) return std::nullopt;
    conversion.precision = *precision;
  }
  SkipLengthModifier(format, pos);
  if (pos >= format.size() || std::wstring_view(L"diuxXocCsS").find(format[pos]) == std::wstring_view::npos) {
    return std::nullopt;
  }
  conversion.type = format[pos++];
  return conversion;
}

std::optional<std::vector<Piece>> Parse(std::wstring_view format) {
  std::vector<Piece> pieces;
  std::size_t literalStart = 0;
  std::size_t pos = 0;
  while ((pos = format.find(L'%', pos)) != std::wstring_view::npos) {
    if (pos > literalStart) pieces.push_back({format.substr(literalStart, pos - literalStart), {}});
    ++pos;
    if (pos < format.size() && format[pos] == L'%') {
      pieces.push_back({L"%", {}});
      ++pos;
    } else {
      auto conversion = ReadConversion(format, pos);
      if (!conversion) return std::nullopt;
      pieces.push_back({{}, conversion});
    }
    literalStart = pos;
  }
  if (literalStart < format.size()) pieces.push_back({format.substr(literalStart), {}});
  return pieces;
}

bool KindsMatch(const std::vector<Piece>& pieces, std::span<const LangArgKind> kinds) {
  std::size_t next = 0;
  for (const Piece& piece : pieces) {
    if (!piece.conversion) continue;
    if (next >= kinds.size() || KindOf(piece.conversion->type) != kinds[next]) return false;
    ++next;
  }
  return next == kinds.size();
}

std::wstring Pad(std::wstring body, const Conversion& conversion) {
  const std::size_t width = static_cast<std::size_t>(conversion.width);
  if (body.size() >= width) return body;
  if (conversion.leftAlign) return body.append(width - body.size(), L' ');
  return body.insert(0, width - body.size(), L' ');
}

std::wstring Digits(unsigned long long value, unsigned base, bool upperCase) {
  const wchar_t* alphabet = upperCase ? L"0123456789ABCDEF" : L"0123456789abcdef";
  std::wstring digits;
  do {
    digits.insert(digits.begin(), alphabet[value % base]);
    value /= base;
  } while (value != 0);
  return digits;
}

std::wstring RenderInteger(const Conversion& conversion, const LangArg& arg) {
  const wchar_t type = conversion.type;
  if (type == L'c' || type == L'C') return Pad(std::wstring(1, static_cast<wchar_t>(arg.integer())), conversion);

  const bool isSigned = type == L'd' || type == L'i';
  const bool negative = isSigned && arg.integer() < 0;
  const auto bits = static_cast<unsigned long long>(arg.integer());
  const unsigned long long magnitude = !isSigned ? arg.unsignedInteger() : negative ? 0ull - bits : bits;
  const unsigned base = type == L'x' || type == L'X' ? 16 : type == L'o' ? 8 : 10;

  std::wstring digits = Digits(magnitude, base, type == L'X');
  if (conversion.precision >= 0) {
    if (conversion.precision == 0 && magnitude == 0) digits.clear();
    const std::size_t precision = static_cast<std::size_t>(conversion.precision);
    if (digits.size() < precision) digits.insert(0, precision - digits.size(), L'0');
  }
  if (conversion.alternate && base == 8 && (digits.empty() || digits.front() != L'0')) digits.insert(0, 1, L'0');

  std::wstring prefix;
  if (negative) prefix = L"-";
  else if (isSigned && conversion.plusSign) prefix = L"+";
  else if (isSigned && conversion.spaceSign) prefix = L" ";
  if (conversion.alternate && base == 16 && magnitude != 0) prefix += type == L'X' ? L"0X" : L"0x";

  const std::size_t width = static_cast<std::size_t>(conversion.width);
  const bool padWithZeros = conversion.zeroPad && !conversion.leftAlign && conversion.precision < 0;
  if (padWithZeros && prefix.size() + digits.size() < width) {
    digits.insert(0, width - prefix.size() - digits.size(), L'0');
  }
  return Pad(prefix + digits, conversion);
}

std::wstring RenderText(const Conversion& conversion, const LangArg& arg) {
  std::wstring text = arg.text();
  if (conversion.precision >= 0 && text.size() > static_cast<std::size_t>(conversion.precision)) {
    text.resize(static_cast<std::size_t>(conversion.precision));
  }
  return Pad(std::move(text), conversion);
}

}  // namespace

LangArg::LangArg(std::wstring_view text) : m_kind(LangArgKind::kText), m_text(text) {}

LangArg::LangArg(std::string_view utf8Text) : m_kind(LangArgKind::kText), m_text(Utf8ToWide(utf8Text)) {}

unsigned long long LangArg::unsignedInteger() const {
  const auto bits = static_cast<unsigned long long>(m_integer);
  if (m_integerBytes >= sizeof(unsigned long long)) return bits;
  return bits & ((1ull << (m_integerBytes * 8)) - 1);
}

bool LangFormatFits(std::wstring_view format, std::span<const LangArgKind> kinds) {
  const auto pieces = Parse(format);
  return pieces && KindsMatch(*pieces, kinds);
}

std::wstring FormatLangTextArgs(std::wstring_view format, std::span<const LangArg> args) {
  std::vector<LangArgKind> kinds;
  for (const LangArg& arg : args) kinds.push_back(arg.kind());
  const auto pieces = Parse(format);
  if (!pieces || !KindsMatch(*pieces, kinds)) {
    // The arguments are not logged: some of them are PINs.
    WriteLog("Language text does not fit its %zu argument(s), shown unformatted: %s", args.size(),
             WideToUtf8(format).c_str());
    return std::wstring(format);
  }

  std::wstring result;
  std::size_t next = 0;
  for (const Piece& piece : *pieces) {
    if (!piece.conversion) {
      result += piece.literal;
      continue;
    }
    const LangArg& arg = args[next++];
    result += arg.kind() == LangArgKind::kText ? RenderText(*piece.conversion, arg)
                                                : RenderInteger(*piece.conversion, arg);
  }
  return result;
}
