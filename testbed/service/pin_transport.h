#pragma once

#include <string>
#include <string_view>

// The service's PIN transport form, as the token synchronisation and the forgotten-PIN page read it:
// standard base64 of the shared two-key triple-DES (ECB, PKCS#5 padding) ciphertext of
// "<prefix>#<inner>", where <inner> is standard base64 of the same cipher over the PIN.
namespace testsvc {

// Throws std::runtime_error when the shared key settings are missing.
std::wstring EncipherServicePin(std::string_view pin, std::string_view prefix = "PIN");

}  // namespace testsvc
