#pragma once

#include "stdsoap2.h"

namespace ws {

// The program's one TLS client for the service, shared by every context of the run (the
// synchronisation's and the pages'), on any thread. It is made once from the settings and made again
// only when the CaBundlePath setting, or the file it names, changes. It holds:
//   - the TLS context, set up by the runtime as for a single context: the server's certificate must
//     chain to the CaBundlePath setting's roots (else the system's) and name the endpoint's host, and
//     TLS 1.2 or later is spoken whatever the system's policy allows;
//   - the session of the last connection to each host and port, offered to the next connection there,
//     so that it resumes the session instead of making a full handshake.
//
// Lets the context's connections go through that client (connection_open.h). A connection's close keeps
// its session for the client after a good exchange and drops its TLS state at once, without waiting for
// the peer's close alert (a round trip more, and after a failed exchange only a delay). Returns 0, or the
// runtime's error after logging why; the context must then send nothing.
int UseClientTls(soap* context);

// The session of the last connection to the host and port, when the context's connections go through
// the client (the caller frees it); null otherwise.
SSL_SESSION* SessionToResume(const soap* context, const char* host, int port);

}  // namespace ws
