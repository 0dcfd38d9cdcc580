#pragma once

#include <cstddef>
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

// One call's data on a context, ended when this goes: the call's objects deleted and its managed memory
// freed, while the context, its settings and TLS client stay for the next call. Made before the call's
// records, so that nothing pointing into them outlives it. A SOAP Header of the answer is kept as an
// empty header record, which the next request on the context carries.
class CallDataScope {
 public:
  explicit CallDataScope(soap* context) : m_context(context) {}
  ~CallDataScope();
  CallDataScope(const CallDataScope&) = delete;
  CallDataScope& operator=(const CallDataScope&) = delete;

 private:
  soap* m_context;
};

// The bytes of the context's managed memory blocks (what calls' records and texts hold until their
// data is ended).
std::size_t HeldBytes(const soap* context);

}  // namespace ws
