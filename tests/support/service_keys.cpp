/*
 * Writes the service certificate as DER and the client's key with that certificate as a
 * password-protected PKCS#12 container into the environment's folder, then records both paths and
 * the password in its settings.
 */
#include "tests/support/service_keys.h"

#include "testbed/pki/test_pki.h"

namespace testing_support {

void UseServiceKeys(TestEnvironment& environment, EVP_PKEY* key, X509* certificate, const std::string& password) {
  WriteFile(environment.dir() / "service.cer", testpki::ToDer(certificate));
  WriteFile(environment.dir() / "client.p12", testpki::MakePkcs12(key, certificate, password));
  environment.Set("ServiceCertificatePath", (environment.dir() / "service.cer").string());
  environment.Set("ClientPkcs12Path", (environment.dir() / "client.p12").string());
  environment.Set("ClientPkcs12Password", password);
}

}  // namespace testing_support
