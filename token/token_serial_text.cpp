#include "token/token_serial_text.h"

#include "platform/text_convert.h"

std::wstring TokenSerialText(const CK_CHAR (&serialNumber)[16]) {
  const std::string field(reinterpret_cast<const char*>(serialNumber), sizeof serialNumber);
  std::wstring serial = Utf8ToWide(field.substr(0, field.find('\0')));
  const std::size_t first = serial.find_first_not_of(L' ');
  if (first == std::wstring::npos) return {};
  return serial.substr(first, serial.find_last_not_of(L' ') - first + 1);
}
