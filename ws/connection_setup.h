#pragma once

#include "stdsoap2.h"

namespace ws {

// Readies a new context for the service's connections: the runtime's message logs stay off (they
// would hold PINs, keys and the authentication code), the process ignores SIGPIPE (a peer that
// aborts a TLS connection would otherwise end it on the next write), the connections are followed for
// the program's exit (call_cut_off.h), the connect, send and receive time-outs come from the settings
// (60 s when not set, so that a stalled server cannot hold a worker for ever), an answer's size and its
// texts' lengths are bounded (answer_limits.h), and the connections go
// through the program's one TLS client (client_tls.h): the server's certificate must chain to the
// CaBundlePath setting's roots (else the system's) and name the endpoint's host, and sessions resume
// from one context to the next.
// Returns 0, or the runtime's error after logging why; the context must then send nothing.
int SetUpConnection(soap* context);

}  // namespace ws
