#pragma once

#include <string>
#include <vector>

#include "app/sync/sync_inputs.h"

// The certificates on the token now, with their common and container names, in the token's order.
std::vector<TokenCertificate> ReadTokenCertificateList();

