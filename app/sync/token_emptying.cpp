#include "app/sync/token_emptying.h"

#include <vector>

#include "core/log.h"
#include "platform/cert_context.h"
#include "token/p11_objects.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"
#include "token/token_lock.h"

bool EmptyToken(const std::wstring& newUserPin) {
  TokenLock lock;
  P11Logout();
  if (P11LoginUser(newUserPin) != CKR_OK) {
    WriteLog("The token was not emptied: the login with the new user PIN failed");
    return false;
  }
  std::vector<std::wstring> commonNames;
  std::vector<CertContextPtr> certificates;
  std::vector<std::wstring> certificateContainers;
  std::vector<std::wstring> publicKeyContainers;
  std::vector<std::wstring> privateKeyContainers;
  P11ReadTokenCertificates(commonNames, certificates, certificateContainers);
  P11ReadPublicKeyContainers(publicKeyContainers);
  P11ReadPrivateKeyContainers(privateKeyContainers);

  bool emptied = true;
  for (const std::wstring& name : certificateContainers) emptied &= P11DeleteCertificateByContainer(name) == CKR_OK;
  for (const std::wstring& name : publicKeyContainers) emptied &= P11DeletePublicKeyByContainer(name) == CKR_OK;
  for (const std::wstring& name : privateKeyContainers) emptied &= P11DeletePrivateKeyByContainer(name) == CKR_OK;
  P11Logout();
  if (!emptied) WriteLog("The token was not emptied completely");
  return emptied;
}
