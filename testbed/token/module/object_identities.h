#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

#include <p11-kit/pkcs11.h>

#include "testbed/token/common/object_identity.h"

namespace tokenmodule {

// The identities the module has read, by object handle. What identifies an object (its class, whether it
// lives on the token, the value its name is filed under) stays while its handle lives, and SoftHSM2 never
// gives a used handle to another object: each object is read once, not on every call that asks for its
// container name. A change through the module (a set attribute, a destroyed object) forgets the object.
class ObjectIdentities {
 public:
  // The object's identity. `handleProven`: a call on this handle has just succeeded in this session, so a
  // known identity needs no call into SoftHSM2; otherwise its class is read again to check the handle.
  CK_RV Read(CK_FUNCTION_LIST& softhsm, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, bool handleProven,
             tokenbed::ObjectIdentity& identity);
  void Forget(CK_OBJECT_HANDLE object);
  // Handles end with the sessions of their slot: when sessions close, every identity goes.
  void ForgetAll();

 private:
  std::mutex m_mutex;
  std::unordered_map<CK_OBJECT_HANDLE, tokenbed::ObjectIdentity> m_known;
  std::uint64_t m_forgettings = 0;  // Forget and ForgetAll calls so far: a read that saw one happen keeps nothing
};

}  // namespace tokenmodule
