#pragma once

#include "stdsoap2.h"

// The service's connections, made as the runtime makes them (TCP to each address of the host in turn,
// then TLS: the server's certificate must chain to the context's trust anchors and name the host), but
// with every wait for the server (the connect's, and each step of the handshake's) in a poll that the
// exit's cut-off ends at once (call_cut_off.h): a call stalled on a server that does not answer does not
// hold the program's exit. The host name's lookup before it is the system resolver's own wait, which
// nothing ends; none starts once the calls are cut off. The connect waits up to the context's connect time-out, the handshake up to the
// longest of its time-outs; a time-out or a cut-off fails as a TCP failure, a handshake or a check that
// fails as a TLS failure. The socket is followed for the cut-off from its making.
namespace ws {

// The runtime's connection hook (soap::fopen) for the program's contexts: the connected socket, or
// SOAP_INVALID_SOCKET with the context's error set.
SOAP_SOCKET OpenServiceConnection(soap* context, const char* endpoint, const char* host, int port);

}  // namespace ws
