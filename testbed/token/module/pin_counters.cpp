#include "testbed/token/module/pin_counters.h"

namespace tokenmodule {
namespace {

tokenbed::PinCounter& CounterOf(tokenbed::TokenRecord& record, PinKind kind) {
  return kind == PinKind::So ? record.so : record.user;
}

CK_FLAGS CounterFlags(const tokenbed::PinCounter& counter, CK_FLAGS countLow, CK_FLAGS finalTry, CK_FLAGS locked) {
  if (counter.IsLocked()) return locked;
  CK_FLAGS flags = 0;
  if (counter.triesLeft < counter.maxTries) flags |= countLow;
  if (counter.triesLeft == 1) flags |= finalTry;
  return flags;
}

}  // namespace

CK_RV PinCounters::Check(const std::string& serial, PinKind kind, const std::function<CK_RV()>& check) const {
  tokenbed::TokenRecord record = m_store.Read(serial);
  const tokenbed::PinCounter before = CounterOf(record, kind);
  if (before.IsLocked()) return CKR_PIN_LOCKED;

  const CK_RV rv = check();
  if (rv == CKR_PIN_INCORRECT) {
    m_store.Update(serial, [&](tokenbed::TokenRecord& latest) {
      auto& counter = CounterOf(latest, kind);
      if (counter.triesLeft > 0) --counter.triesLeft;
    });
  } else if (rv == CKR_OK && before.triesLeft != before.maxTries) {
    Reset(serial, kind);
  }
  return rv;
}

void PinCounters::Reset(const std::string& serial, PinKind kind) const {
  m_store.Update(serial, [&](tokenbed::TokenRecord& record) {
    auto& counter = CounterOf(record, kind);
    counter.triesLeft = counter.maxTries;
  });
}

CK_FLAGS PinCounters::Flags(const std::string& serial) const {
  const tokenbed::TokenRecord record = m_store.Read(serial);
  return CounterFlags(record.user, CKF_USER_PIN_COUNT_LOW, CKF_USER_PIN_FINAL_TRY, CKF_USER_PIN_LOCKED) |
         CounterFlags(record.so, CKF_SO_PIN_COUNT_LOW, CKF_SO_PIN_FINAL_TRY, CKF_SO_PIN_LOCKED);
}

PinInfo PinCounters::Info(const std::string& serial) const {
  const tokenbed::TokenRecord record = m_store.Read(serial);
  PinInfo info{};
  info.soMaxTries = static_cast<CK_BYTE>(record.so.maxTries);
  info.soTriesLeft = static_cast<CK_BYTE>(record.so.triesLeft);
  info.userMaxTries = static_cast<CK_BYTE>(record.user.maxTries);
  info.userTriesLeft = static_cast<CK_BYTE>(record.user.triesLeft);
  return info;
}

}  // namespace tokenmodule
