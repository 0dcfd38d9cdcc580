/*
 * Trims blanks, tabs and line ends from both ends of the delivered certificate text.
 */
#include "flows/delivered_certificate.h"

#include <string_view>

std::wstring DeliveredCertificateText(const ws::CertificateRequest& request) {
  if (!request.certificate) return {};
  constexpr std::wstring_view kBlanks = L" \t\r\n";
  const std::wstring& text = *request.certificate;
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::wstring::npos) return {};
  // Example: "\n ABC \r\n" yields "ABC".
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}
