/*
 * Opens a fresh session on an accepted token, retrying once on the failed-open code, then reads
 * its serial and certificates while a token lock is held.
 */
#include "app/inserted_token.h"

#include "core/log.h"
#include "token/p11_session.h"
#include "token/token_lock.h"
#include "token/token_serial_text.h"

namespace {

constexpr int kSessionFailed = 4;  // P11OpenSession's code when C_OpenSession failed

}  // namespace

bool OpenFreshSession() {
  TokenLock lock;
  int opened = P11OpenSession();
  if (opened == kSessionFailed) opened = P11OpenSession();
  if (opened != 0) WriteLog("The inserted token's session could not be opened (%d)", opened);
  return opened == 0;
}

InsertedToken ReadInsertedToken() {
  TokenLock lock;
  InsertedToken token;
  token.sessionOpen = OpenFreshSession();

  CK_TOKEN_INFO info{};
  token.infoRead = P11GetTokenInfo(&info) == 1;  // a failure is logged there
  if (token.infoRead) token.serial = TokenSerialText(info.serialNumber);
  token.certificates = ReadTokenCertificates();
  token.syncCertificates = ShareForSync(token.certificates);
  // Each read is attempted even after an earlier one failed; the token is returned either way, and
  // readyForSync tells the caller whether it can be used.
  if (!token.readyForSync()) {
    WriteLog("The token is not synchronised: its session, information or certificates could not be read");
  }
  return token;
}
