#include "token/cert_install.h"

#include <openssl/x509.h>

#include "core/log.h"
#include "platform/last_error.h"
#include "token/cert_text.h"
#include "token/key_container.h"

namespace {

bool InstallOnItsContainer(const CertContextPtr& certificate) {
  if (!certificate) return false;
  const auto provider = ProviderContext::Acquire();
  if (!provider) {
    WriteLog("CryptAcquireContext failed. GetLastError= 0x%08X", GetLastError());
    return false;
  }
  // The key is told by the public key the certificate holds, not by a container name: keys that other
  // tools wrote carry none.
  const auto container = provider->ContainerOfKey(X509_get0_pubkey(certificate->x509()));
  return container && container->SetCertificate(*certificate);
}

}  // namespace

bool CspInstallCertificate(const std::wstring& certificateText) {
  WriteLog("Gets the context from DER.");
  return InstallOnItsContainer(CreateCertContextFromText(certificateText));
}

bool CspInstallCertificateFile(const std::wstring& path) {
  WriteLog("Gets the context from DER.");
  return InstallOnItsContainer(OpenCerFile(path));
}
