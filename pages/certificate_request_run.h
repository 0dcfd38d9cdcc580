#pragma once

#include <functional>

#include "flows/certificate_request_call.h"
#include "ui/dialog.h"

// A page's requestCertificate call (registration without a key, renewal, change of the subscriber
// information) on a worker of its own, as the page's one run (CDialog::BeginRun): a second start is
// refused while it goes on, however it is asked. The page's controls stay locked while the call runs;
// its messages are owned by the window of the run and are dropped when that window has gone (the
// token's removal closes the page), and the worker then touches the page no more.
namespace pages {

// Locks (running true) or unlocks the page's controls: the certificate, the form, the profile, the
// check boxes, GenCSR and Cancel. Called on the UI thread, for unlocking only while the window lives,
// once the run has ended.
using LockControls = std::function<void(CDialog& page, bool running)>;

// On the UI thread: locks the page and starts the call with the inputs the page copied. When the call
// is accepted the page ends with IDOK after its message. False when a run of the page goes on (nothing
// happens) or the worker cannot start (logged, "302=" shown, the page unlocked).
bool StartCertificateRequest(CDialog& page, CertificateRequestCall call, LockControls lockControls);

}  // namespace pages
