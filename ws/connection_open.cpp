#include "ws/connection_open.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "ws/call_cut_off.h"
#include "ws/client_tls.h"

namespace ws {
namespace {

using Clock = std::chrono::steady_clock;
using AddressListPtr = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

constexpr char kCutOff[] = "The service's calls are cut off";

// A runtime time-out (seconds when positive, microseconds when negative, none when zero) as a deadline.
std::optional<Clock::time_point> DeadlineAfter(int timeout) {
  if (timeout == 0) return std::nullopt;
  return Clock::now() + (timeout > 0 ? std::chrono::microseconds(std::chrono::seconds(timeout))
                                     : std::chrono::microseconds(-static_cast<long long>(timeout)));
}

enum class Waited { Ready, TimedOut, CutOff, Failed };

// Waits until the socket is ready for the events, the deadline passes or the calls are cut off.
Waited WaitFor(SOAP_SOCKET socket, short events, const std::optional<Clock::time_point>& deadline) {
  pollfd waits[] = {{socket, events, 0}, {CutOffSignal(), POLLIN, 0}};
  for (;;) {
    int timeout = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return Waited::TimedOut;
      timeout = static_cast<int>(std::min<long long>(left, 60 * 60 * 1000));
    }
    const int ready = ::poll(waits, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Waited::Failed;
    }
    if (waits[1].revents != 0) return Waited::CutOff;
    if (ready != 0) return Waited::Ready;  // an error or a hang-up too: the next step tells which
  }
}

// Sets the context's error and closes the socket, if there is one; the runtime's failed open.
SOAP_SOCKET Failed(soap* context, SOAP_SOCKET socket, const char* text, const char* detail, int error) {
  if (soap_valid_socket(socket)) context->fclosesocket(context, socket);
  soap_set_receiver_error(context, text, detail, error);
  return SOAP_INVALID_SOCKET;
}

bool IsAddress(const char* host) {
  unsigned char address[sizeof(in6_addr)];
  return ::inet_pton(AF_INET, host, address) == 1 || ::inet_pton(AF_INET6, host, address) == 1;
}

// A socket connected to one of the host's addresses, tried in turn; SOAP_INVALID_SOCKET with the error set.
SOAP_SOCKET ConnectTcp(soap* context, const char* host, int port) {
  // The name's lookup is the one wait the cut-off does not end (the system's resolver has no way to be
  // interrupted); none starts once the calls are cut off.
  if (CallsCutOff()) return Failed(context, SOAP_INVALID_SOCKET, kCutOff, "connect failed", SOAP_TCP_ERROR);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host, std::to_string(port).c_str(), &hints, &found) != 0) {
    return Failed(context, SOAP_INVALID_SOCKET, "Host not found", "get host by name failed", SOAP_TCP_ERROR);
  }
  const AddressListPtr addresses(found, freeaddrinfo);
  const char* failure = "No address";
  for (const addrinfo* address = addresses.get(); address != nullptr; address = address->ai_next) {
    const SOAP_SOCKET socket = ::socket(address->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
    if (!soap_valid_socket(socket)) {
      context->errnum = errno;
      failure = std::strerror(errno);
      continue;
    }
    if (!FollowSocket(socket)) {
      ::close(socket);
      return Failed(context, SOAP_INVALID_SOCKET, kCutOff, "connect failed", SOAP_TCP_ERROR);
    }
    const int on = 1;
    (void)::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(socket, address->ai_addr, address->ai_addrlen) == 0) return socket;
    context->errnum = errno;
    failure = std::strerror(errno);
    if (errno == EINPROGRESS) {
      switch (WaitFor(socket, POLLOUT, DeadlineAfter(context->connect_timeout))) {
        case Waited::CutOff:
          return Failed(context, socket, kCutOff, "connect failed", SOAP_TCP_ERROR);
        case Waited::TimedOut:
          failure = "Timeout";
          break;
        case Waited::Failed:
          context->errnum = errno;
          failure = std::strerror(errno);
          break;
        case Waited::Ready: {
          int error = 0;
          socklen_t length = sizeof error;
          if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) return socket;
          context->errnum = error;
          failure = std::strerror(error);
          break;
        }
      }
    }
    context->fclosesocket(context, socket);
  }
  return Failed(context, SOAP_INVALID_SOCKET, failure, "connect failed", SOAP_TCP_ERROR);
}

// The server's certificate names the host (a DNS name, or an address) it was reached by.
bool NamesHost(SSL* ssl, const char* host) {
  X509* peer = SSL_get0_peer_certificate(ssl);
  if (peer == nullptr) return false;
  return IsAddress(host) ? X509_check_ip_asc(peer, host, 0) == 1
                         : X509_check_host(peer, host, 0, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS, nullptr) == 1;
}

// The TLS handshake on the connected socket, up to the longest of the context's time-outs; the session
// of the last connection to the host is offered for resumption. False with the error set.
bool ShakeHands(soap* context, SOAP_SOCKET socket, const char* host, int port) {
  ERR_clear_error();
  context->ssl_flags |= SOAP_SSL_CLIENT;
  SSL* ssl = context->ctx != nullptr ? SSL_new(context->ctx) : nullptr;
  if (ssl == nullptr) {
    Failed(context, socket, "SSL/TLS error", "no TLS state", SOAP_SSL_ERROR);
    return false;
  }
  const auto failed = [&](const char* text, const char* detail, int error) {
    SSL_free(ssl);
    Failed(context, socket, text, detail, error);
    return false;
  };
  if (SSL_SESSION* session = SessionToResume(context, host, port)) {
    SSL_set_session(ssl, session);
    SSL_SESSION_free(session);
  }
  if (!IsAddress(host) && SSL_set_tlsext_host_name(ssl, host) != 1) return failed("SSL/TLS error", "SNI failed", SOAP_SSL_ERROR);
  if (SSL_set_fd(ssl, socket) != 1) return failed("SSL/TLS error", "no TLS state", SOAP_SSL_ERROR);

  const int longest = std::max({context->connect_timeout, context->send_timeout, context->recv_timeout});
  const std::optional<Clock::time_point> deadline = DeadlineAfter(longest);
  for (;;) {
    const int done = SSL_connect(ssl);
    if (done == 1) break;
    const int error = SSL_get_error(ssl, done);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
      // A cut-off between the connect and the handshake's first wait shuts the socket under the step.
      if (CallsCutOff()) return failed(kCutOff, "SSL_connect() failed", SOAP_TCP_ERROR);
      const char* reason = ERR_reason_error_string(ERR_peek_last_error());
      return failed(reason != nullptr ? reason : "SSL/TLS error", "SSL/TLS handshake failed", SOAP_SSL_ERROR);
    }
    switch (WaitFor(socket, error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline)) {
      case Waited::CutOff:
        return failed(kCutOff, "SSL_connect() failed", SOAP_TCP_ERROR);
      case Waited::TimedOut:
        return failed("Timeout", "SSL_connect() failed", SOAP_TCP_ERROR);
      case Waited::Failed:
        return failed(std::strerror(errno), "SSL_connect() failed", SOAP_TCP_ERROR);
      case Waited::Ready:
        break;
    }
  }
  if (context->ssl_flags & SOAP_SSL_REQUIRE_SERVER_AUTHENTICATION) {
    if (const long verified = SSL_get_verify_result(ssl); verified != X509_V_OK) {
      return failed(X509_verify_cert_error_string(verified), "the server's certificate cannot be verified",
                    SOAP_SSL_ERROR);
    }
    if (!(context->ssl_flags & SOAP_SSL_SKIP_HOST_CHECK) && !NamesHost(ssl, host)) {
      return failed("SSL/TLS error", "the server's certificate does not name the host", SOAP_SSL_ERROR);
    }
  }
  context->ssl = ssl;
  context->imode |= SOAP_ENC_SSL;
  context->omode |= SOAP_ENC_SSL;
  return true;
}

bool IsHttps(const char* endpoint) { return endpoint != nullptr && ::strncasecmp(endpoint, "https:", 6) == 0; }

}  // namespace

SOAP_SOCKET OpenServiceConnection(soap* context, const char* endpoint, const char* host, int port) {
  context->errnum = 0;
  context->imode &= ~SOAP_ENC_SSL;
  context->omode &= ~SOAP_ENC_SSL;
  const SOAP_SOCKET socket = ConnectTcp(context, host, port);
  if (!soap_valid_socket(socket)) return SOAP_INVALID_SOCKET;
  context->peerlen = 0;  // connected: the runtime sends without naming the peer
  if (IsHttps(endpoint) && !ShakeHands(context, socket, host, port)) return SOAP_INVALID_SOCKET;
  return socket;
}

}  // namespace ws
