/*
 * Rereads the token label under the token lock and renames the token. After any rename attempt the
 * label is read again, so the caller sees what the token now holds whatever the rename's outcome.
 */
#include "flows/token_rename.h"

#include <p11-kit/pkcs11.h>

#include "core/log.h"
#include "platform/text_convert.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"
#include "token/token_facts.h"
#include "token/token_lock.h"

TokenLabelRead ReadTokenLabelAfresh() {
  TokenLock lock;
  TokenLabelRead read;
  // If the session cannot be opened, the default outcome of TokenLabelRead is returned, without a
  // label.
  if (P11OpenSession() != 0) return read;
  CK_TOKEN_INFO info{};
  if (P11GetTokenInfo(&info) != 1) {
    read.outcome = TokenLabelRead::Outcome::kNoTokenInfo;
    return read;
  }
  read.outcome = TokenLabelRead::Outcome::kRead;
  read.label = TokenLabelText(info.label);
  return read;
}

TokenRenameResult RenameToken(const std::wstring& name) {
  using Outcome = TokenRenameResult::Outcome;
  TokenRenameResult result;
  // For an empty name nothing is attempted, and the default result is returned without reading the
  // label.
  if (name.empty()) return result;
  TokenLock lock;
  // The limit is counted in UTF-8 bytes, not characters, so a name with accented letters can
  // exceed kTokenLabelBytes while having fewer characters.
  if (const std::size_t bytes = WideToUtf8(name).size(); bytes > kTokenLabelBytes) {
    WriteLog("The new token name needs %zu bytes; the label holds %zu", bytes, kTokenLabelBytes);
    result.outcome = Outcome::kTooLong;
  } else {
    result.outcome = P11SetTokenName(name) == 1 ? Outcome::kRenamed : Outcome::kRefused;
  }
  // The label is reread after a too-long name and after a refusal as well as after a rename.
  result.label = ReadTokenLabelAfresh();
  return result;
}
