#pragma once

#include "testbed/token/fixture/token_bed.h"

namespace bench {

// A token as a holder with many certificates keeps it, made on the bed as `made` says: `count`
// certificates of one key, issued by the bed's CA to "Holder 0", "Holder 1", ... (serials 1000, 1001,
// ...), each in a container of its own ("kw-0", "kw-1", ...).
tokenbed::Token MakeHolderToken(tokenbed::TokenBed& bed, const tokenbed::TokenSpec& made, int count);

}  // namespace bench
