#pragma once

#include <optional>
#include <vector>

#include "platform/cert_context.h"

// The current user's "MY" certificate store: the certificate files (DER or PEM, one a file) in the folder
// that the "CertificateStorePath" setting names, in file-name order. Without the setting the store is
// empty. Their private keys are the token's keys of the matching container (token/key_container.h).
class CertStore {
 public:
  // Nothing (logged) when the setting names a folder that cannot be read. Files that hold no
  // certificate are logged and left out.
  static std::optional<CertStore> OpenMy();

  const std::vector<CertContextPtr>& certificates() const { return m_certificates; }

 private:
  std::vector<CertContextPtr> m_certificates;
};
