// The reader and writer of the texts (xsd__string, ws/token_ws.h) that soapcpp2 leaves to the program:
// those it would make for a std::wstring, but for the characters, which ws/text_content.h reads.
#include <new>

#include "soapH.h"
#include "ws/text_content.h"

SOAP_FMAC1 int SOAP_FMAC2 soap_out_xsd__string(struct soap* soap, const char* tag, int id, const std::wstring* s,
                                              const char* type) {
  // An empty text is written as an element with no content: a nil element when the context's mode
  // asks for nil strings, else an empty one.
  if (s->empty()) {
    return (soap->mode & SOAP_C_NILSTRING) ? soap_element_null(soap, tag, id, type)
                                           : soap_element_empty(soap, tag, id, type);
  }
  // Any failing step leaves its error code in soap->error, which is returned.
  if (soap_element_begin_out(soap, tag, soap_embedded_id(soap, id, s, SOAP_TYPE_xsd__string), type) ||
      soap_wstring_out(soap, s->c_str(), 0) || soap_element_end_out(soap, tag)) {
    return soap->error;
  }
  return SOAP_OK;
}

SOAP_FMAC3 std::wstring* SOAP_FMAC4 soap_in_xsd__string(struct soap* soap, const char* tag, std::wstring* s,
                                                       const char* /*type*/) {
  if (soap_element_begin_in(soap, tag, 1, nullptr)) return nullptr;
  if (!s) s = soap_new_xsd__string(soap);
  // A nil element reads as empty text.
  if (soap->null && s) s->erase();
  // Inline content, not an href to another element, is read here; soap_id_enter registers it under
  // its id so that references can resolve to it.
  if (soap->body && *soap->href != '#') {
    s = static_cast<std::wstring*>(soap_id_enter(soap, soap->id, s, SOAP_TYPE_xsd__string, sizeof(std::wstring),
                                                 soap->type, soap->arrayType, soap_instantiate, soap_fbase));
    if (s) {
      try {
        s->clear();
        ws::ReadTextContent(soap, *s);
      } catch (const std::bad_alloc&) {
        soap->error = SOAP_EOM;
        return nullptr;
      }
    }
  } else {
    // A reference: the target's text is copied in once that element is read.
    s = static_cast<std::wstring*>(soap_id_forward(
        soap, soap->href,
        soap_id_enter(soap, soap->id, s, SOAP_TYPE_xsd__string, sizeof(std::wstring), soap->type, soap->arrayType,
                      soap_instantiate, soap_fbase),
        0, SOAP_TYPE_xsd__string, SOAP_TYPE_xsd__string, sizeof(std::wstring), 0, soap_finsert, nullptr));
  }
  // ReadTextContent stops before the end tag, read here; an element without body has none.
  if (soap->body && soap_element_end_in(soap, tag)) return nullptr;
  return s;
}
