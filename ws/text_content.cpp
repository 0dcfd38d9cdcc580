#include "ws/text_content.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/text_convert.h"
#include "stdsoap2.h"

namespace ws {
namespace {

constexpr wchar_t kReplacement = L'\uFFFD';

// Longer than any entity's name; a name that runs on past it without ";" names none.
constexpr std::size_t kLongestEntityName = 16;

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsAsciiAlnum(int c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The digit's value in the base; -1 for no digit of it.
int DigitValue(int c, int base) {
  int value = base;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  return value < base ? value : -1;
}

// The character an entity's name names; nothing for a name XML does not define.
std::optional<char32_t> EntityValue(std::string_view name) {
  constexpr std::pair<std::string_view, char32_t> kEntities[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [entity, value] : kEntities) {
    if (name == entity) return value;
  }
  return std::nullopt;
}

class ContentReader {
 public:
  ContentReader(soap* context, std::wstring& text)
      : m_context(context), m_text(text), m_singleByte((context->mode & SOAP_ENC_LATIN) != 0) {}

  void Read() {
    for (;;) {
      const int c = Next();
      if (c == EOF) return EndAtInputEnd();
      if (c == '<') {
        if (!Markup()) return Flush();
      } else if (c == '&') {
        Reference();
      } else if (c == '\0') {
        Append(kReplacement);
      } else {
        // "/>" ends an element inside the text.
        if (c == '/' && m_depth > 0 && Peek() == '>') --m_depth;
        m_bytes += static_cast<char>(c);
      }
    }
  }

 private:
  int Next() { return soap_getchar(m_context); }
  int Peek() { return m_context->ahead ? m_context->ahead : soap_get0(m_context); }

  // After "<" (which the runtime lets blanks follow): false at the text's end tag, which is left to be
  // read.
  bool Markup() {
    while (IsBlank(Peek())) Next();
    const int c = Peek();
    if (c == '/') {
      if (m_depth == 0) {
        soap_unget(m_context, '<');
        return false;
      }
      --m_depth;
      m_bytes += '<';
    } else if (c == '!') {
      Next();
      Declaration();
    } else if (c == '?') {
      Next();
      SkipPast('?');
      SkipMarkup();
    } else {
      ++m_depth;
      m_bytes += '<';
    }
    return true;
  }

  // After "<!": a CDATA section, a comment or a declaration.
  void Declaration() {
    if (Peek() == '[') {
      Next();
      SkipPast('[');
      return Cdata();
    }
    if (Peek() == '-') {
      Next();
      if (Peek() == '-') {
        Next();
        SkipComment();
      }
    }
    SkipMarkup();
  }

  void Cdata() {
    for (int c = Next(); c != EOF; c = Next()) {
      if (c == ']' && Peek() == ']') {
        Next();
        for (; Peek() == ']'; Next()) m_bytes += ']';
        if (Peek() == '>') {
          Next();
          return;
        }
        m_bytes += "]]";
      } else if (c == '\0') {
        Append(kReplacement);
      } else {
        m_bytes += static_cast<char>(c);
      }
    }
  }

  void SkipComment() {
    for (int c = Next(); c != EOF; c = Next()) {
      if (c == '-' && Peek() == '-') {
        Next();
        return;
      }
    }
  }

  void SkipPast(int end) {
    for (int c = Next(); c != EOF && c != end; c = Next()) {
    }
  }

  // To the ">" that closes the markup, past any markup nested in it.
  void SkipMarkup() {
    for (int depth = 1, c = Next(); c != EOF; c = Next()) {
      if (c == '<') ++depth;
      if (c == '>' && --depth == 0) return;
    }
  }

  // After "&": what follows is kept as it stands until it ends a reference, which then stands for its
  // character.
  void Reference() {
    const std::size_t start = m_bytes.size();
    m_bytes += '&';
    const std::optional<char32_t> value = Peek() == '#' ? NumberReference() : EntityReference();
    if (!value) return;
    m_bytes.resize(start);
    Append(*value != 0 && IsUnicodeScalarValue(*value) ? static_cast<wchar_t>(*value) : kReplacement);
  }

  // "#" decimal digits or "#x" hex digits and ";", as many as come (XML lets any number of zeros lead
  // them), read one at a time with their value held at 0x110000 past U+10FFFF.
  std::optional<char32_t> NumberReference() {
    m_bytes += static_cast<char>(Next());
    int base = 10;
    if (Peek() == 'x' || Peek() == 'X') {
      base = 16;
      m_bytes += static_cast<char>(Next());
    }
    std::optional<char32_t> value;
    for (int digit = DigitValue(Peek(), base); digit >= 0; digit = DigitValue(Peek(), base)) {
      m_bytes += static_cast<char>(Next());
      value = std::min<char32_t>(value.value_or(0) * base + digit, 0x110000);
    }
    return value && EndsReference() ? value : std::nullopt;
  }

  // An entity's name and ";".
  std::optional<char32_t> EntityReference() {
    std::string name;
    while (IsAsciiAlnum(Peek()) && name.size() < kLongestEntityName) name += static_cast<char>(Next());
    m_bytes += name;
    const std::optional<char32_t> value = EntityValue(name);
    return value && EndsReference() ? value : std::nullopt;
  }

  // Whether ";" follows, which is then read.
  bool EndsReference() {
    if (Peek() != ';') return false;
    Next();
    return true;
  }

  void Append(wchar_t c) {
    Flush();
    m_text += c;
  }

  void Flush() {
    if (m_singleByte) {
      for (char byte : m_bytes) m_text += static_cast<wchar_t>(static_cast<unsigned char>(byte));
    } else {
      m_text += Utf8ToWideReplacing(m_bytes);
    }
    m_bytes.clear();
  }

  // The input ended inside the text: what was read is kept, and the end is left for the runtime to
  // report.
  void EndAtInputEnd() {
    Flush();
    soap_unget(m_context, EOF);
  }

  soap* m_context;
  std::wstring& m_text;
  const bool m_singleByte;
  std::string m_bytes;  // character bytes not yet decoded
  int m_depth = 0;      // elements open inside the text
};

}  // namespace

void ReadTextContent(soap* context, std::wstring& text) { ContentReader(context, text).Read(); }

}  // namespace ws
