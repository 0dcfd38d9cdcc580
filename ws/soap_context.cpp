#include "ws/soap_context.h"

#include "stdsoap2.h"

namespace ws {

void ReleaseSoapContext::operator()(soap* context) const {
  soap_destroy(context);
  soap_end(context);
  soap_free(context);  // soap_done, then the block itself
}

SoapContext NewSoapContext() { return SoapContext(soap_new()); }

}  // namespace ws
