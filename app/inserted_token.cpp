#include "app/inserted_token.h"

#include "core/log.h"
#include "platform/text_convert.h"
#include "token/p11_session.h"
#include "token/token_lock.h"

namespace {

constexpr int kSessionFailed = 4;  // P11OpenSession's code when C_OpenSession failed

}  // namespace

std::wstring TokenSerialText(const CK_CHAR (&serialNumber)[16]) {
  const std::string field(reinterpret_cast<const char*>(serialNumber), sizeof serialNumber);
  std::wstring serial = Utf8ToWide(field.substr(0, field.find('\0')));
  const std::size_t first = serial.find_first_not_of(L' ');
  if (first == std::wstring::npos) return {};
  return serial.substr(first, serial.find_last_not_of(L' ') - first + 1);
}

InsertedToken ReadInsertedToken() {
  TokenLock lock;
  InsertedToken token;
  int opened = P11OpenSession();
  if (opened == kSessionFailed) opened = P11OpenSession();
  token.sessionOpen = opened == 0;
  if (!token.sessionOpen) WriteLog("The inserted token's session could not be opened (%d)", opened);

  CK_TOKEN_INFO info{};
  token.infoRead = P11GetTokenInfo(&info) == 1;  // a failure is logged there
  if (token.infoRead) token.serial = TokenSerialText(info.serialNumber);
  token.certificates = ReadTokenCertificates();
  token.syncCertificates = ShareForSync(token.certificates);
  if (!token.readyForSync()) WriteLog("The token is not synchronised: its session or information is missing");
  return token;
}
