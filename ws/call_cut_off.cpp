#include "ws/call_cut_off.h"

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "core/log.h"
#include "stdsoap2.h"

namespace ws {
namespace {

using OpenFunction = SOAP_SOCKET (*)(soap*, const char*, const char*, int);
using CloseSocketFunction = int (*)(soap*, SOAP_SOCKET);

std::atomic<bool> g_cutOff{false};
// The sockets of the calls in flight. A socket leaves the list, under the lock, before it is closed, so
// that a cut-off never shuts down a descriptor that another file has taken meanwhile.
std::mutex g_mutex;
std::vector<SOAP_SOCKET> g_sockets;  // guarded by g_mutex
OpenFunction g_runtimeOpen = nullptr;
CloseSocketFunction g_runtimeCloseSocket = nullptr;

SOAP_SOCKET OpenFollowed(soap* context, const char* endpoint, const char* host, int port) {
  if (g_cutOff) {
    context->error = SOAP_TCP_ERROR;
    return SOAP_INVALID_SOCKET;
  }
  const SOAP_SOCKET socket = g_runtimeOpen(context, endpoint, host, port);
  if (!soap_valid_socket(socket)) return socket;
  const std::lock_guard lock(g_mutex);
  g_sockets.push_back(socket);
  // A cut-off while the connection was being made: it ends here.
  if (g_cutOff) shutdown(socket, SHUT_RDWR);
  return socket;
}

int CloseFollowed(soap* context, SOAP_SOCKET socket) {
  const std::lock_guard lock(g_mutex);
  std::erase(g_sockets, socket);
  return g_runtimeCloseSocket(context, socket);
}

}  // namespace

void CutOffCalls() {
  const std::lock_guard lock(g_mutex);
  if (g_cutOff.exchange(true)) return;
  for (const SOAP_SOCKET socket : g_sockets) shutdown(socket, SHUT_RDWR);
  if (!g_sockets.empty()) WriteLog("Service calls cut off: %zu", g_sockets.size());
}

void FollowConnections(soap* context) {
  {
    const std::lock_guard lock(g_mutex);
    if (g_runtimeOpen == nullptr) {
      g_runtimeOpen = context->fopen;
      g_runtimeCloseSocket = context->fclosesocket;
    }
  }
  if (context->fopen == g_runtimeOpen) context->fopen = OpenFollowed;
  if (context->fclosesocket == g_runtimeCloseSocket) context->fclosesocket = CloseFollowed;
}

}  // namespace ws
