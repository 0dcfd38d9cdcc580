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

// Longer than any reference to a character; what runs on past it without ";" is no reference.
constexpr std::size_t kLongestReference = 16;

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsAsciiAlnum(int c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The digit's value in the base; -1 for no digit of it.
int DigitValue(char c, int base) {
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

// The value of "#" digits or "#x" hex digits, past U+10FFFF held at 0x110000; nothing when they are not.
std::optional<char32_t> NumberValue(std::string_view name) {
  int base = 10;
  name.remove_prefix(1);
  if (!name.empty() && (name.front() == 'x' || name.front() == 'X')) {
    base = 16;
    name.remove_prefix(1);
  }
  if (name.empty()) return std::nullopt;
  char32_t value = 0;
  for (char c : name) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return std::nullopt;
    value = std::min<char32_t>(value * base + digit, 0x110000);
  }
  return value;
}

// The character a reference's name (what stands between "&" and ";") names; nothing for no reference.
std::optional<char32_t> ReferenceValue(std::string_view name) {
  if (name.starts_with('#')) return NumberValue(name);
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

  // After "&".
  void Reference() {
    std::string name;
    for (int c = Peek(); c != ';'; c = Peek()) {
      if ((!IsAsciiAlnum(c) && c != '#') || name.size() == kLongestReference) return Keep(name, false);
      name += static_cast<char>(Next());
    }
    Next();
    const std::optional<char32_t> value = ReferenceValue(name);
    if (!value) return Keep(name, true);
    Append(*value != 0 && IsUnicodeScalarValue(*value) ? static_cast<wchar_t>(*value) : kReplacement);
  }

  // Text that began like a reference, as it stands.
  void Keep(std::string_view name, bool ended) {
    m_bytes += '&';
    m_bytes += name;
    if (ended) m_bytes += ';';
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
