#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <p11-kit/pkcs11.h>

namespace tokenmodule {

// Sessions opened through the module, with the container name their active find operation is limited to.
class SessionRegistry {
 public:
  void Opened(CK_SESSION_HANDLE session, CK_SLOT_ID slot);
  void Closed(CK_SESSION_HANDLE session);
  void ClosedAll(CK_SLOT_ID slot);

  void SetFilter(CK_SESSION_HANDLE session, std::optional<std::string> filter);
  std::optional<std::string> Filter(CK_SESSION_HANDLE session);

 private:
  struct Entry {
    CK_SLOT_ID slot = 0;
    std::optional<std::string> filter;
  };

  std::mutex m_mutex;
  std::map<CK_SESSION_HANDLE, Entry> m_sessions;
};

}  // namespace tokenmodule
