#include "ws/connection_setup.h"

#include <csignal>
#include <string>

#include "platform/install_settings.h"
#include "ws/answer_limits.h"
#include "ws/client_tls.h"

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

}  // namespace

int SetUpConnection(soap* context) {
  std::signal(SIGPIPE, SIG_IGN);
  soap_set_sent_logfile(context, nullptr);
  soap_set_recv_logfile(context, nullptr);
  soap_set_test_logfile(context, nullptr);
  // A request is put together once in memory and sent with its length, rather than written twice (once
  // to count its length, once to send it); the bytes on the wire are the same.
  soap_set_omode(context, SOAP_IO_STORE);
  context->connect_timeout = TimeoutSeconds(install::kConnectTimeoutSeconds);
  context->send_timeout = TimeoutSeconds(install::kSendTimeoutSeconds);
  context->recv_timeout = TimeoutSeconds(install::kReceiveTimeoutSeconds);
  LimitAnswers(context);
  return UseClientTls(context);
}

}  // namespace ws
