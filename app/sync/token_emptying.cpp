#include "app/sync/token_emptying.h"

#include "core/log.h"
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
  // Every object of the three classes, by handle: objects that other tools wrote carry no container
  // name to find them by. Certificates go first and keys only once no certificate is left, so that a
  // failure part way never leaves a certificate without its key.
  bool emptied = true;
  for (const CK_OBJECT_CLASS objectClass : {CKO_CERTIFICATE, CKO_PUBLIC_KEY, CKO_PRIVATE_KEY}) {
    emptied = P11DeleteEveryObject(objectClass);
    if (!emptied) break;
  }
  P11Logout();
  if (!emptied) WriteLog("The token was not emptied completely");
  return emptied;
}
