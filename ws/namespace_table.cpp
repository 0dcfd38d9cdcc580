#include "ws/namespace_table.h"

#include <utility>

#define KW_WS_FIXED_NAMESPACES                                                                        \
  {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/*/soap-envelope", nullptr}, \
      {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/*/soap-encoding", nullptr}, \
      {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr}, \
      {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr}

// The runtime library refers to a global table, which every context starts with. It has no ns1 row,
// so a context that was not given its run-time table matches no service element.
SOAP_NMAC struct Namespace namespaces[] = {KW_WS_FIXED_NAMESPACES, {nullptr, nullptr, nullptr, nullptr}};

namespace ws {

NamespaceTable::NamespaceTable(std::string serviceNamespace)
    : m_serviceNamespace(std::move(serviceNamespace)),
      m_rows{{KW_WS_FIXED_NAMESPACES,
              {"ns1", m_serviceNamespace.c_str(), nullptr, nullptr},
              {nullptr, nullptr, nullptr, nullptr}}} {}

}  // namespace ws
