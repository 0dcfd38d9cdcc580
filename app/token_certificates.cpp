#include "app/token_certificates.h"

#include "token/p11_objects.h"

TokenCertificates ReadTokenCertificates() {
  TokenCertificates certificates;
  P11ReadTokenCertificates(certificates.names, certificates.contexts, certificates.containers);
  return certificates;
}
