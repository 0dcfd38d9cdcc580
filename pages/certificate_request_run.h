#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "flows/certificate_request_call.h"
#include "ui/dialog.h"

// A page's requestCertificate call (registration without a key, renewal, change of the subscriber
// information) on a worker of its own, one at a time: a second start is refused while a call runs,
// however it is asked. The page's controls stay locked while the call runs; its messages are owned by
// the window of the run and are dropped when that window has gone (the token's removal closes the
// page), and the worker then touches the page no more.
namespace pages {

class CertificateRequestRun {
 public:
  // Locks (running true) or unlocks the page's controls: the certificate, the form, the profile, the
  // check boxes, GenCSR and Cancel. Called on the UI thread, for unlocking only while the window lives.
  using LockControls = std::function<void(CDialog& page, bool running)>;

  bool IsRunning() const { return m_running->load(); }

  // On the UI thread: locks the page and starts the call with the inputs the page copied. When the call
  // is accepted the page ends with IDOK after its message. False when a call is running (nothing
  // happens) or the worker cannot start (logged, "302=" shown, the page unlocked).
  bool Start(CDialog& page, CertificateRequestCall call, LockControls lockControls);

 private:
  std::shared_ptr<std::atomic<bool>> m_running = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace pages
