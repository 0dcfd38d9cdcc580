/*
 * Builds the service's two-layer PIN transport form. The PIN is padded, enciphered with the shared
 * triple-DES schedule and base64-encoded. Then prefix, "#" and that text are enciphered the same
 * way and returned as a wide string.
 */
#include "testbed/service/pin_transport.h"

#include <stdexcept>

#include "core/base64.h"
#include "core/des3.h"
#include "platform/text_convert.h"

namespace testsvc {
namespace {

std::string EncipherLayer(Des3Schedule& schedule, std::string_view plain) {
  std::string data(plain);
  // Padding always adds 1 to 8 bytes: a 5-byte PIN gets three bytes of value 3, and an 8-byte one
  // gets a whole block of 8s.
  const std::size_t pad = 8 - data.size() % 8;
  data.append(pad, static_cast<char>(pad));
  if (!Des3EcbCryptBuffer(schedule, data, kDes3Encrypt)) throw std::runtime_error("PIN transport: cipher failed");
  return Base64EncodeStd(data);
}

}  // namespace

std::wstring EncipherServicePin(std::string_view pin, std::string_view prefix) {
  Des3Schedule schedule;
  if (!Des3SetSharedKey(schedule)) throw std::runtime_error("PIN transport: the shared key is not set");
  const std::string inner = EncipherLayer(schedule, pin);
  return Utf8ToWide(EncipherLayer(schedule, std::string(prefix) + "#" + inner));
}

}  // namespace testsvc
