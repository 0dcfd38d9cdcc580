#include "testbed/token/module/object_identities.h"

namespace tokenmodule {

CK_RV ObjectIdentities::Read(CK_FUNCTION_LIST& softhsm, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                             bool handleProven, tokenbed::ObjectIdentity& identity) {
  std::optional<tokenbed::ObjectIdentity> known;
  std::uint64_t forgettingsBefore = 0;
  {
    std::lock_guard lock(m_mutex);
    if (const auto found = m_known.find(object); found != m_known.end()) known = found->second;
    forgettingsBefore = m_forgettings;
  }
  if (known) {
    if (!handleProven) {
      CK_OBJECT_CLASS objectClass = 0;
      CK_ATTRIBUTE check{CKA_CLASS, &objectClass, sizeof objectClass};
      if (const CK_RV rv = softhsm.C_GetAttributeValue(session, object, &check, 1); rv != CKR_OK) return rv;
    }
    identity = std::move(*known);
    return CKR_OK;
  }
  const CK_RV rv = tokenbed::ReadObjectIdentity(softhsm, session, object, identity);
  if (rv == CKR_OK) {
    // A call that changed or destroyed an object while this one read it: what was read may be stale.
    std::lock_guard lock(m_mutex);
    if (m_forgettings == forgettingsBefore) m_known.insert_or_assign(object, identity);
  }
  return rv;
}

void ObjectIdentities::Forget(CK_OBJECT_HANDLE object) {
  std::lock_guard lock(m_mutex);
  ++m_forgettings;
  m_known.erase(object);
}

void ObjectIdentities::ForgetAll() {
  std::lock_guard lock(m_mutex);
  ++m_forgettings;
  m_known.clear();
}

}  // namespace tokenmodule
