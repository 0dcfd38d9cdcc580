#pragma once

#include <p11-kit/pkcs11.h>

namespace tokenbed {

// SoftHSM2's function list. The library is loaded on first use and stays loaded for the life of the
// process: unloading it with OpenSSL inside is not safe, and every user in the process shares its one
// instance. Null when it cannot be loaded.
CK_FUNCTION_LIST* SoftHsmFunctions();

}  // namespace tokenbed
