#pragma once

#include <memory>

struct soap;

namespace ws {

// Releases a context in the one safe order: its objects deleted (soap_destroy), its managed memory
// freed (soap_end, which would otherwise drop the object list without deleting the objects), its
// connection and TLS state closed (soap_done) and the block freed.
struct ReleaseSoapContext {
  void operator()(soap* context) const;
};

using SoapContext = std::unique_ptr<soap, ReleaseSoapContext>;

// A new context with the runtime's defaults; null when it cannot be allocated.
SoapContext NewSoapContext();

}  // namespace ws
