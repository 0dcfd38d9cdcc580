#pragma once

#include "stdsoap2.h"

// The program's exit does not wait for the service: every call in flight is cut off at whatever stage
// it is (the connect, the TLS handshake, the exchange), so that a worker waiting on the service fails
// at once and ends, and no call made afterwards connects. One-way, for the whole process.
namespace ws {

// Cuts off the calls in flight (their connections are shut down; a wait for a connect or a handshake
// step ends) and makes every later call fail without connecting. From any thread.
void CutOffCalls();

// Whether the calls are cut off.
bool CallsCutOff();

// A descriptor that turns readable once the calls are cut off, for a wait to poll beside its socket.
int CutOffSignal();

// Follows the socket of a call from its making on, so that a cut-off shuts it down; false, with the
// socket not followed, when the calls are cut off already.
bool FollowSocket(SOAP_SOCKET socket);

// Forgets a context's sockets as it closes them: the close hook of every context whose connections
// are followed. Set up once per context (every context of the program's calls has the same).
void FollowConnections(soap* context);

}  // namespace ws
