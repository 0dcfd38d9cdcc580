#include "ws/call_cut_off.h"

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "core/log.h"

namespace ws {
namespace {

using CloseSocketFunction = int (*)(soap*, SOAP_SOCKET);

std::atomic<bool> g_cutOff{false};
// The sockets of the calls in flight. A socket leaves the list, under the lock, before it is closed, so
// that a cut-off never shuts down a descriptor that another file has taken meanwhile.
std::mutex g_mutex;
std::vector<SOAP_SOCKET> g_sockets;  // guarded by g_mutex
CloseSocketFunction g_runtimeCloseSocket = nullptr;

int CloseFollowed(soap* context, SOAP_SOCKET socket) {
  {
    const std::lock_guard lock(g_mutex);
    std::erase(g_sockets, socket);
  }
  return g_runtimeCloseSocket(context, socket);
}

}  // namespace

bool CallsCutOff() { return g_cutOff; }

int CutOffSignal() {
  // Made once and never closed: waits of any thread may be polling it up to the process's end.
  static const int signal = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return signal;
}

void CutOffCalls() {
  const std::lock_guard lock(g_mutex);
  if (g_cutOff.exchange(true)) return;
  const std::uint64_t one = 1;
  if (::write(CutOffSignal(), &one, sizeof one) != sizeof one) WriteLog("The waits for the service could not be woken");
  for (const SOAP_SOCKET socket : g_sockets) ::shutdown(socket, SHUT_RDWR);
  if (!g_sockets.empty()) WriteLog("Service calls cut off: %zu", g_sockets.size());
}

bool FollowSocket(SOAP_SOCKET socket) {
  const std::lock_guard lock(g_mutex);
  if (g_cutOff) return false;
  g_sockets.push_back(socket);
  return true;
}

void FollowConnections(soap* context) {
  {
    const std::lock_guard lock(g_mutex);
    if (g_runtimeCloseSocket == nullptr) g_runtimeCloseSocket = context->fclosesocket;
  }
  if (context->fclosesocket == g_runtimeCloseSocket) context->fclosesocket = CloseFollowed;
}

}  // namespace ws
