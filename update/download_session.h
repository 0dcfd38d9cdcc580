#pragma once

#include <atomic>
#include <string>

#include "platform/download.h"
#include "update/update_files.h"

namespace update {

// The connection state of one check: each check has its own, so no check can close another's by
// accident. Closing it (Stop, Cancel, a newer check, the page going) ends the check's running transfer
// at once and makes its later ones fail; only the flag is shared, so closing never frees anything a
// worker still uses.
class DownloadSession {
 public:
  void Close() { m_closed = true; }
  bool IsOpen() const { return !m_closed; }

  // A transfer of the address within this session, with the update's agent.
  download::Request RequestFor(std::string url) const { return {std::move(url), std::string(kAgent), &m_closed}; }

 private:
  std::atomic<bool> m_closed{false};
};

}  // namespace update
