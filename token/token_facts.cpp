#include "token/token_facts.h"

#include <cstdint>

#include "platform/text_convert.h"
#include "token/p11_session.h"
#include "token/token_serial_text.h"

namespace {

// The two counters added as 32-bit numbers and shown signed, as the token maker's tools show them.
std::wstring MemoryText(CK_ULONG publicPart, CK_ULONG privatePart) {
  if (publicPart == CK_UNAVAILABLE_INFORMATION || privatePart == CK_UNAVAILABLE_INFORMATION) return {};
  const auto sum = static_cast<std::uint32_t>(publicPart) + static_cast<std::uint32_t>(privatePart);
  return std::to_wstring(static_cast<std::int32_t>(sum));
}

std::wstring NumberText(CK_ULONG value) { return std::to_wstring(static_cast<int>(value)); }

std::wstring VersionText(const CK_VERSION& version) {
  return std::to_wstring(version.major) + L"." + std::to_wstring(version.minor);
}

}  // namespace

std::wstring TokenLabelText(const CK_UTF8CHAR (&label)[32]) {
  std::string text(reinterpret_cast<const char*>(label), sizeof label);
  while (text.size() > 1 && text.back() == ' ') text.pop_back();
  return Utf8ToWide(text.substr(0, text.find('\0')));
}

TokenFacts FormTokenFacts(const CK_TOKEN_INFO& info) {
  return TokenFacts{
      .label = TokenLabelText(info.label),
      .serial = TokenSerialText(info.serialNumber),
      .totalMemory = MemoryText(info.ulTotalPublicMemory, info.ulTotalPrivateMemory),
      .freeMemory = MemoryText(info.ulFreePublicMemory, info.ulFreePrivateMemory),
      .maxPinLength = NumberText(info.ulMaxPinLen),
      .minPinLength = NumberText(info.ulMinPinLen),
      .hardwareVersion = VersionText(info.hardwareVersion),
      .firmwareVersion = VersionText(info.firmwareVersion),
  };
}

std::optional<TokenFacts> ReadTokenFacts() {
  CK_TOKEN_INFO info{};
  if (P11GetTokenInfo(&info) != 1) return std::nullopt;
  return FormTokenFacts(info);
}
