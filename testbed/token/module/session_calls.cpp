#include "testbed/token/module/cryptoki_calls.h"
#include "testbed/token/module/module_state.h"

namespace tokenmodule {

CK_RV OpenSession(CK_SLOT_ID slot, CK_FLAGS flags, CK_VOID_PTR application, CK_NOTIFY notify,
                  CK_SESSION_HANDLE_PTR session) {
  return Module::Instance().Run("C_OpenSession", [&](Generation& generation, const tokenbed::ControlState& control) {
    std::string serial;
    CK_RV rv = generation.CheckSlot(slot, control, serial);
    if (rv != CKR_OK) return rv;
    rv = generation.softhsm.C_OpenSession(slot, flags, application, notify, session);
    if (rv == CKR_OK) generation.sessions.Opened(*session, slot);
    return rv;
  });
}

CK_RV CloseSession(CK_SESSION_HANDLE session) {
  return Module::Instance().Run("C_CloseSession", [&](Generation& generation, const tokenbed::ControlState&) {
    const CK_RV rv = generation.softhsm.C_CloseSession(session);
    if (rv == CKR_OK) {
      generation.sessions.Closed(session);
      generation.identities.ForgetAll();
    }
    return rv;
  });
}

CK_RV CloseAllSessions(CK_SLOT_ID slot) {
  return Module::Instance().Run("C_CloseAllSessions", [&](Generation& generation, const tokenbed::ControlState& control) {
    std::string serial;
    CK_RV rv = generation.CheckSlot(slot, control, serial, false);
    if (rv != CKR_OK) return rv;
    rv = generation.softhsm.C_CloseAllSessions(slot);
    if (rv == CKR_OK) {
      generation.sessions.ClosedAll(slot);
      generation.identities.ForgetAll();
    }
    return rv;
  });
}

CK_RV Login(CK_SESSION_HANDLE session, CK_USER_TYPE userType, CK_UTF8CHAR_PTR pin, CK_ULONG pinLength) {
  return Module::Instance().Run("C_Login", [&](Generation& generation, const tokenbed::ControlState&) {
    const auto login = [&] { return generation.softhsm.C_Login(session, userType, pin, pinLength); };
    const auto token = generation.TokenOfSession(session);
    if (!token) return login();
    return generation.pins.Check(token->serial, userType == CKU_SO ? PinKind::So : PinKind::User, login);
  });
}

CK_RV InitPIN(CK_SESSION_HANDLE session, CK_UTF8CHAR_PTR pin, CK_ULONG pinLength) {
  return Module::Instance().Run("C_InitPIN", [&](Generation& generation, const tokenbed::ControlState&) {
    const CK_RV rv = generation.softhsm.C_InitPIN(session, pin, pinLength);
    if (rv != CKR_OK) return rv;
    if (const auto token = generation.TokenOfSession(session)) generation.pins.Reset(token->serial, PinKind::User);
    return CKR_OK;
  });
}

CK_RV SetPIN(CK_SESSION_HANDLE session, CK_UTF8CHAR_PTR oldPin, CK_ULONG oldLength, CK_UTF8CHAR_PTR newPin,
             CK_ULONG newLength) {
  return Module::Instance().Run("C_SetPIN", [&](Generation& generation, const tokenbed::ControlState&) {
    const auto change = [&] { return generation.softhsm.C_SetPIN(session, oldPin, oldLength, newPin, newLength); };
    const auto token = generation.TokenOfSession(session);
    if (!token) return change();
    // The SO changes the SO PIN; a public or user session changes the user PIN.
    const PinKind kind = token->state == CKS_RW_SO_FUNCTIONS ? PinKind::So : PinKind::User;
    return generation.pins.Check(token->serial, kind, change);
  });
}

}  // namespace tokenmodule
