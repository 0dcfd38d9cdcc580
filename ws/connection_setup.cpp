#include "ws/connection_setup.h"

#include <csignal>
#include <mutex>
#include <string>

#include "core/log.h"
#include "platform/install_settings.h"
#include "ws/call_cut_off.h"
#include "ws/soap_context.h"

// The runtime's message logs would record PINs, keys and authentication codes in the clear.
#if defined(SOAP_DEBUG) || defined(DEBUG)
#error "the SOAP runtime's message logs must stay off"
#endif

namespace ws {
namespace {

constexpr long kDefaultTimeoutSeconds = 60;
constexpr long kLongestTimeoutSeconds = 3600;

int TimeoutSeconds(std::string_view setting) {
  const long seconds = install::GetNumber(setting, kDefaultTimeoutSeconds);
  return static_cast<int>(seconds > 0 && seconds <= kLongestTimeoutSeconds ? seconds : kDefaultTimeoutSeconds);
}

// The runtime's own close waits up to five seconds for the peer's TLS close alert. After a failed
// exchange (a stalled or vanished peer) that wait only delays the caller, so the TLS state is dropped
// first and the runtime then just closes the socket.
int (*g_runtimeClose)(soap*) = nullptr;

int CloseConnection(soap* context) {
  if (context->error != SOAP_OK && context->ssl != nullptr) {
    SSL_free(context->ssl);
    context->ssl = nullptr;
  }
  return g_runtimeClose(context);
}

void PrepareProcess() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::signal(SIGPIPE, SIG_IGN);
    soap_ssl_init();
    const SoapContext probe = NewSoapContext();
    if (probe) g_runtimeClose = probe->fclose;
  });
}

}  // namespace

int SetUpConnection(soap* context) {
  PrepareProcess();
  soap_set_sent_logfile(context, nullptr);
  soap_set_recv_logfile(context, nullptr);
  soap_set_test_logfile(context, nullptr);
  if (g_runtimeClose != nullptr && context->fclose == g_runtimeClose) context->fclose = CloseConnection;
  FollowConnections(context);
  context->connect_timeout = TimeoutSeconds(install::kConnectTimeoutSeconds);
  context->send_timeout = TimeoutSeconds(install::kSendTimeoutSeconds);
  context->recv_timeout = TimeoutSeconds(install::kReceiveTimeoutSeconds);

  const std::string caBundle = install::Get(install::kCaBundlePath);
  // Server authentication and the host-name check, and TLS 1.2 or later whatever the system's policy allows.
  unsigned short flags = SOAP_SSL_DEFAULT | SOAP_TLSv1_2 | SOAP_TLSv1_3;
  if (!caBundle.empty()) flags |= SOAP_SSL_NO_DEFAULT_CA_PATH;
  if (soap_ssl_client_context(context, flags, nullptr, nullptr, caBundle.empty() ? nullptr : caBundle.c_str(),
                              nullptr, nullptr) != SOAP_OK) {
    char fault[1024] = {};
    soap_sprint_fault(context, fault, sizeof fault);
    WriteLog("TLS client set-up failed, no request is sent: %s", fault);
    return context->error != SOAP_OK ? context->error : SOAP_SSL_ERROR;
  }
  return SOAP_OK;
}

}  // namespace ws
