#include "core/cert_time_text.h"

#include <cwchar>
#include <iterator>

std::wstring FormatCertTime(std::time_t instant) {
  constexpr std::time_t kUtcPlus7 = 7 * 3600;
  const std::time_t shifted = instant + kUtcPlus7;
  std::tm fields{};
  if (gmtime_r(&shifted, &fields) == nullptr) return {};
  wchar_t text[64];
  if (std::wcsftime(text, std::size(text), L"%d-%m-%Y %H:%M:%S+07:00", &fields) == 0) return {};
  return text;
}

std::wstring CertTimeText(const ASN1_TIME* time) {
  std::tm fields{};
  if (time == nullptr || ASN1_TIME_to_tm(time, &fields) != 1) return {};
  return FormatCertTime(timegm(&fields));
}
