#include "ws/soap_context.h"

#include "stdsoap2.h"

namespace ws {

void ReleaseSoapContext::operator()(soap* context) const {
  soap_destroy(context);
  soap_end(context);
  soap_free(context);  // soap_done, then the block itself
}

SoapContext NewSoapContext() { return SoapContext(soap_new()); }

CallDataScope::~CallDataScope() {
  const bool answerHadHeader = m_context->header != nullptr;
  soap_destroy(m_context);
  soap_end(m_context);  // drops the header and fault records with the rest
  if (answerHadHeader) soap_header(m_context);
}

std::size_t HeldBytes(const soap* context) {
  // Each block is chained through the two words after its data: the next block's link, then the
  // block's own size.
  std::size_t bytes = 0;
  for (const char* link = static_cast<const char*>(context->alist); link != nullptr;
       link = *reinterpret_cast<const char* const*>(link)) {
    bytes += *reinterpret_cast<const std::size_t*>(link + sizeof(void*));
  }
  return bytes;
}

}  // namespace ws
