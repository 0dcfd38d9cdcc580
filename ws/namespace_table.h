#pragma once

#include <array>
#include <string>

#include "stdsoap2.h"

// A context's namespace table: SOAP-ENV, SOAP-ENC, xsi and xsd (each also accepting the other W3C
// versions on input) and ns1, the service namespace, which is a setting and so known only at run time.
namespace ws {

class NamespaceTable {
 public:
  explicit NamespaceTable(std::string serviceNamespace);
  NamespaceTable(const NamespaceTable&) = delete;
  NamespaceTable& operator=(const NamespaceTable&) = delete;

  const Namespace* rows() const { return m_rows.data(); }
  const std::string& serviceNamespace() const { return m_serviceNamespace; }

 private:
  std::string m_serviceNamespace;
  std::array<Namespace, 6> m_rows;
};

}  // namespace ws
