/*
 * Turns SOAP request bodies into an operation and request values, and writes answers and faults
 * back as XML. Each call builds a new gSOAP context in literal style on the given namespace table.
 * DecodeRequest reads the envelope up to the first body element, takes its local name as the
 * operation and reads that operation's generated wrapper. EncodeResponse writes the matching
 * "<name>Response" wrapper, and FaultEnvelope builds SOAP 1.1 or 1.2 fault text directly.
 */
#include "testbed/service/soap_codec.h"

#include <sstream>
#include <stdexcept>

#include "ws/operation_records.h"
#include "ws/record_conversion.h"
#include "ws/soap_context.h"

namespace testsvc {
namespace {

ws::SoapContext NewContext(const ws::NamespaceTable& namespaces) {
  ws::SoapContext context = ws::NewSoapContext();
  if (!context) throw std::bad_alloc();
  soap_set_namespaces(context.get(), namespaces.rows());
  context->encodingStyle = nullptr;  // literal
  return context;
}

// Only &, < and > are escaped, which suffices because the results go only into element content:
// "a<b" becomes "a&lt;b".
std::string XmlEscaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

}  // namespace

DecodedRequest DecodeRequest(const std::string& body, const ws::NamespaceTable& namespaces) {
  DecodedRequest decoded;
  const ws::SoapContext owner = NewContext(namespaces);
  soap* context = owner.get();
  std::istringstream input(body);
  context->is = &input;
  // Any failure before the body's first element returns early with gSOAP's error code.
  if (soap_begin_recv(context) || soap_envelope_begin_in(context) || soap_recv_header(context) ||
      soap_body_begin_in(context) || soap_peek_element(context)) {
    decoded.error = context->error;
    return decoded;
  }
  const std::string tag = context->tag;
  // For an unprefixed tag find gives npos, and npos + 1 wraps to 0, so the whole tag is the local
  // name; "ns1:getTokenInfo" gives "getTokenInfo".
  const std::string localName = tag.substr(tag.find(':') + 1);
  ws::Operation operation{};
  if (!ws::OperationFromName(localName, operation) ||
      soap_match_tag(context, context->tag, ("ns1:" + localName).c_str()) != SOAP_OK) {
    decoded.error = SOAP_TAG_MISMATCH;
    return decoded;
  }
  decoded.operation = operation;
  decoded.error = ws::WithOperationRecords(operation, [&](auto records) {
    typename decltype(records)::Request wrapper;
    wrapper.soap_get(context, ("ns1:" + localName).c_str(), nullptr);
    if (context->error != SOAP_OK) return context->error;
    // A wrapper without tokenWSRequest leaves fields as they were, yet reading goes on to the
    // envelope end.
    if (wrapper.tokenWSRequest != nullptr) decoded.fields = ws::ToValue(*wrapper.tokenWSRequest);
    if (soap_body_end_in(context) || soap_envelope_end_in(context) || soap_end_recv(context)) return context->error;
    return SOAP_OK;
  });
  return decoded;
}

std::string EncodeResponse(ws::Operation operation, const std::optional<ws::TokenWsResponse>& answer,
                           const ws::NamespaceTable& namespaces) {
  const ws::SoapContext owner = NewContext(namespaces);
  soap* context = owner.get();
  std::ostringstream output;
  context->os = &output;
  const std::string tag = "ns1:" + std::string(ws::OperationName(operation)) + "Response";
  const int error = ws::WithOperationRecords(operation, [&](auto records) {
    typename decltype(records)::Response wrapper;
    // With no answer return_ stays unset, giving the response without return.
    if (answer) wrapper.return_ = ws::ToRecord(context, *answer);
    if (soap_begin_send(context) || soap_envelope_begin_out(context) || soap_body_begin_out(context) ||
        wrapper.soap_out(context, tag.c_str(), -1, "") || soap_body_end_out(context) ||
        soap_envelope_end_out(context) || soap_end_send(context)) {
      return context->error;
    }
    return SOAP_OK;
  });
  // Any gSOAP error while writing becomes a runtime_error.
  if (error != SOAP_OK) throw std::runtime_error("test service: cannot write the answer");
  return output.str();
}

std::string FaultEnvelope(SoapVersion version, const std::string& code, const std::string& text) {
  // SOAP 1.2 puts the code in Code/Value and the text in Reason/Text under the 2003 envelope
  // namespace; 1.1 uses faultcode and faultstring.
  if (version == SoapVersion::Soap12) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\"><SOAP-ENV:Body>"
           "<SOAP-ENV:Fault><SOAP-ENV:Code><SOAP-ENV:Value>" + XmlEscaped(code) +
           "</SOAP-ENV:Value></SOAP-ENV:Code><SOAP-ENV:Reason><SOAP-ENV:Text xml:lang=\"en\">" +
           XmlEscaped(text) + "</SOAP-ENV:Text></SOAP-ENV:Reason></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
         "<SOAP-ENV:Fault><faultcode>" + XmlEscaped(code) + "</faultcode><faultstring>" + XmlEscaped(text) +
         "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

}  // namespace testsvc
