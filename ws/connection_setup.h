#pragma once

#include "stdsoap2.h"

namespace ws {

// Readies a new context for the service's connections: the runtime's message logs stay off (they
// would hold PINs, keys and the authentication code), the process ignores SIGPIPE (a peer that
// aborts a TLS connection would otherwise end it on the next write), the connections are followed for
// the program's exit (call_cut_off.h), the TLS library is set up once,
// the connect, send and receive time-outs come from the settings (60 s when not set, so that a
// stalled server cannot hold a worker for ever), and the TLS client requires the server's certificate
// to chain to the CaBundlePath setting's roots (else the system's) and to name the endpoint's host.
// Returns 0, or the runtime's error after logging why; the context must then send nothing.
int SetUpConnection(soap* context);

}  // namespace ws
