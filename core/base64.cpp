#include "core/base64.h"

#include <array>
#include <cstdint>

const std::string g_base64Chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

constexpr int kInvalid = -1;

std::array<int, 256> AlphabetValues() {
  std::array<int, 256> values{};
  values.fill(kInvalid);
  for (std::size_t i = 0; i < g_base64Chars.size(); ++i) values[static_cast<unsigned char>(g_base64Chars[i])] = static_cast<int>(i);
  return values;
}

int ValueOf(char c) {
  static const std::array<int, 256> values = AlphabetValues();
  return values[static_cast<unsigned char>(c)];
}

void AppendGroup(std::string& out, const int (&v)[4], int bytes) {
  const unsigned triple = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
  out += static_cast<char>((triple >> 16) & 0xFF);
  if (bytes > 1) out += static_cast<char>((triple >> 8) & 0xFF);
  if (bytes > 2) out += static_cast<char>(triple & 0xFF);
}

}  // namespace

std::string Base64EncodeStd(const void* bytes, std::size_t length) {
  const auto* in = static_cast<const unsigned char*>(bytes);
  std::string out;
  out.reserve((length + 2) / 3 * 4);
  for (std::size_t i = 0; i < length; i += 3) {
    const std::size_t left = length - i;
    const unsigned triple = (in[i] << 16) | (left > 1 ? in[i + 1] << 8 : 0) | (left > 2 ? in[i + 2] : 0);
    out += g_base64Chars[(triple >> 18) & 0x3F];
    out += g_base64Chars[(triple >> 12) & 0x3F];
    out += left > 1 ? g_base64Chars[(triple >> 6) & 0x3F] : '=';
    out += left > 2 ? g_base64Chars[triple & 0x3F] : '=';
  }
  return out;
}

std::string Base64DecodeStd(std::string_view text) {
  std::string out;
  int group[4] = {0, 0, 0, 0};
  int count = 0;
  for (char c : text) {
    const int value = ValueOf(c);
    if (value == kInvalid) break;
    group[count++] = value;
    if (count == 4) {
      AppendGroup(out, group, 3);
      count = 0;
    }
  }
  if (count >= 2) {
    for (int i = count; i < 4; ++i) group[i] = 0;
    AppendGroup(out, group, count - 1);
  }
  return out;
}

std::optional<std::string> Base64DecodeRaw(std::string_view text) {
  std::size_t valid = 0;
  for (char c : text) valid += (ValueOf(c) != kInvalid || c == '=');
  if (valid == 0 || valid % 4 != 0) return std::nullopt;

  std::string out;
  out.reserve(valid / 4 * 3);
  int group[4] = {0, 0, 0, 0};
  int count = 0;
  int padding = 0;
  for (char c : text) {
    const int value = ValueOf(c);
    if (value == kInvalid && c != '=') continue;
    padding += (c == '=');
    group[count++] = value == kInvalid ? 0 : value;
    if (count < 4) continue;
    count = 0;
    if (padding >= 3) return std::nullopt;
    AppendGroup(out, group, 3 - padding);
    if (padding > 0) break;
  }
  return out;
}

std::wstring BinaryToBase64W(const void* bytes, std::size_t length) {
  const std::string flat = Base64EncodeStd(bytes, length);
  std::wstring out;
  out.reserve(flat.size() + flat.size() / 32 + 2);
  for (std::size_t i = 0; i < flat.size(); i += 64) {
    const std::string_view line = std::string_view(flat).substr(i, 64);
    out.append(line.begin(), line.end());
    out += L"\r\n";
  }
  return out;
}

std::string Base64DecodeAny(std::wstring_view text) {
  std::string flat;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(L'\n', pos);
    if (end == std::wstring_view::npos) end = text.size();
    const std::wstring_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.starts_with(L"-----")) continue;  // PEM header or footer
    for (wchar_t c : line) {
      if (c == L' ' || c == L'\t' || c == L'\r') continue;
      if (static_cast<std::uint32_t>(c) > 0x7F || (ValueOf(static_cast<char>(c)) == kInvalid && c != L'=')) return {};
      flat += static_cast<char>(c);
    }
  }
  if (flat.empty() || flat.size() % 4 != 0) return {};
  const std::size_t firstPad = flat.find('=');
  if (firstPad != std::string::npos &&
      (firstPad < flat.size() - 2 || flat.find_first_not_of('=', firstPad) != std::string::npos)) {
    return {};
  }
  return Base64DecodeStd(flat);
}
