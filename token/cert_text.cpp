/*
 * Turns certificate text or file bytes into a certificate context. PEM markers and line breaks are
 * stripped and the rest is base64-decoded, while raw DER passes straight through. Every failure
 * returns null and is logged.
 */
#include "token/cert_text.h"

#include <fstream>
#include <optional>

#include "core/base64.h"
#include "core/log.h"
#include "platform/file_bytes.h"
#include "platform/text_convert.h"

namespace {

constexpr std::string_view kBeginMarker = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kEndMarker = "-----END CERTIFICATE-----";

void EraseAll(std::string& text, std::string_view what) {
  // The search starts again from the beginning after each erase, so every occurrence goes.
  for (std::size_t pos; (pos = text.find(what)) != std::string::npos;) text.erase(pos, what.size());
}

// Text is PEM when the end marker stands after its first character.
bool IsPem(const std::string& text) {
  const std::size_t end = text.find(kEndMarker);
  return end != std::string::npos && end > 0;
}

// The DER bytes of certificate text: PEM markers (when it is PEM) and line breaks go, the rest is base64.
std::string DerOfCertificateText(std::string text) {
  if (IsPem(text)) {
    EraseAll(text, kBeginMarker);
    EraseAll(text, kEndMarker);
  }
  // Text that is not PEM loses only its line breaks before decoding.
  std::erase(text, '\n');
  std::erase(text, '\r');
  return Base64DecodeStd(text);
}

CertContextPtr MakeContext(std::string_view der) {
  CertContextPtr context = CertContext::FromEncoded(der);
  if (!context) WriteLog("Failed to create \"CER\" file certificate context.");
  return context;
}

}  // namespace

CertContextPtr CreateCertContextFromText(std::wstring_view text) {
  return MakeContext(DerOfCertificateText(WideToUtf8(text)));
}

CertContextPtr OpenCerFile(std::wstring_view path) {
  const std::string narrowPath = WideToUtf8(path);
  std::ifstream file(narrowPath, std::ios::binary);
  if (!file) {
    WriteLog("Failed to open \"CER\" file - %s", narrowPath.c_str());
    return nullptr;
  }
  std::optional<std::string> bytes = ReadStreamBytes(file);
  if (!bytes) {
    WriteLog("Failed to read \"CER\" file.");
    return nullptr;
  }
  // A file without the end marker after its first byte is taken as DER and used byte for byte.
  return MakeContext(IsPem(*bytes) ? DerOfCertificateText(std::move(*bytes)) : *bytes);
}
