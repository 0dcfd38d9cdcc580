#include "token/cert_install.h"

#include "core/log.h"
#include "platform/last_error.h"
#include "token/cert_text.h"
#include "token/cryptoki.h"
#include "token/key_container.h"
#include "token/p11_globals.h"
#include "token/p11_objects.h"
#include "token/vendor_extensions.h"

namespace {

constexpr std::size_t kPublicKeysSearched = 20;

bool InstallOnItsContainer(const CertContextPtr& certificate, std::wstring* containerName) {
  if (!certificate) return false;
  const auto provider = ProviderContext::Acquire();
  if (!provider) {
    WriteLog("CryptAcquireContext failed. GetLastError= 0x%08X", GetLastError());
    return false;
  }
  p11::AttributeTemplate search = p11::TokenObjects(CKO_PUBLIC_KEY);
  std::vector<CK_OBJECT_HANDLE> publicKeys;
  if (const p11::Result found = p11::FindObjects(g_hSession, search, publicKeys, kPublicKeysSearched); !found.ok()) {
    found.Log();
    return false;
  }
  for (const CK_OBJECT_HANDLE publicKey : publicKeys) {
    std::string name;
    if (!p11::ReadAttribute(g_hSession, publicKey, CKA_CONTAINER_NAME, name).ok()) continue;
    const auto container = provider->OpenContainer(Utf8AttrToCString(name));
    if (!container || !container->SetCertificate(*certificate)) continue;
    if (containerName != nullptr) *containerName = container->name();
    return true;
  }
  return false;
}

}  // namespace

bool CspInstallCertificate(const std::wstring& certificateText) {
  WriteLog("Gets the context from DER.");
  return InstallOnItsContainer(CreateCertContextFromText(certificateText), nullptr);
}

bool CspInstallCertificateEx(const std::wstring& certificateText, std::wstring& containerName) {
  WriteLog("Gets the context from DER.");
  return InstallOnItsContainer(CreateCertContextFromText(certificateText), &containerName);
}

bool CspInstallCertificateFile(const std::wstring& path) {
  WriteLog("Gets the context from DER.");
  return InstallOnItsContainer(OpenCerFile(path), nullptr);
}
