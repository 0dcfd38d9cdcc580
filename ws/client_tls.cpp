#include "ws/client_tls.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "core/log.h"
#include "platform/install_settings.h"
#include "ws/call_cut_off.h"
#include "ws/connection_open.h"
#include "ws/soap_context.h"

namespace ws {
namespace {

using SessionPtr = std::unique_ptr<SSL_SESSION, decltype(&SSL_SESSION_free)>;

// Where the client's trust anchors come from: the setting, and when it names a file, that file's last
// change.
struct TrustSource {
  std::string caBundle;
  std::filesystem::file_time_type changed{};

  static TrustSource Current() {
    TrustSource source{install::Get(install::kCaBundlePath)};
    std::error_code error;
    if (!source.caBundle.empty()) source.changed = std::filesystem::last_write_time(source.caBundle, error);
    return source;
  }
  bool operator==(const TrustSource&) const = default;
};

class ClientTls {
 public:
  // Null (logged, error set) when the runtime cannot set the TLS context up.
  static std::unique_ptr<ClientTls> Make(TrustSource source, int& error) {
    auto client = std::unique_ptr<ClientTls>(new ClientTls(std::move(source)));
    soap* setUp = client->m_setUp.get();
    if (setUp == nullptr) {
      error = SOAP_EOM;
      return nullptr;
    }
    const std::string& caBundle = client->m_source.caBundle;
    // Server authentication and the host-name check, and TLS 1.2 or later whatever the system's policy allows.
    unsigned short flags = SOAP_SSL_DEFAULT | SOAP_TLSv1_2 | SOAP_TLSv1_3;
    if (!caBundle.empty()) flags |= SOAP_SSL_NO_DEFAULT_CA_PATH;
    if (soap_ssl_client_context(setUp, flags, nullptr, nullptr, caBundle.empty() ? nullptr : caBundle.c_str(), nullptr,
                                nullptr) != SOAP_OK ||
        setUp->ctx == nullptr) {
      char fault[1024] = {};
      soap_sprint_fault(setUp, fault, sizeof fault);
      WriteLog("TLS client set-up failed, no request is sent: %s", fault);
      error = setUp->error != SOAP_OK ? setUp->error : SOAP_SSL_ERROR;
      return nullptr;
    }
    return client;
  }

  const TrustSource& source() const { return m_source; }
  SSL_CTX* tls() const { return m_setUp->ctx; }
  unsigned short flags() const { return m_setUp->ssl_flags; }

  SessionPtr SessionFor(const std::string& host, int port) const {
    std::lock_guard lock(m_mutex);
    const auto kept = m_sessions.find({host, port});
    if (kept == m_sessions.end() || SSL_SESSION_up_ref(kept->second.get()) != 1) return {nullptr, SSL_SESSION_free};
    return {kept->second.get(), SSL_SESSION_free};
  }

  void Keep(const std::string& host, int port, SSL_SESSION* session) {
    if (SSL_SESSION_is_resumable(session) != 1 || SSL_SESSION_up_ref(session) != 1) return;
    std::lock_guard lock(m_mutex);
    m_sessions.insert_or_assign({host, port}, SessionPtr(session, SSL_SESSION_free));
  }

 private:
  explicit ClientTls(TrustSource source) : m_source(std::move(source)), m_setUp(NewSoapContext()) {}

  TrustSource m_source;
  SoapContext m_setUp;  // the runtime's TLS context lives in it
  mutable std::mutex m_mutex;
  std::map<std::pair<std::string, int>, SessionPtr> m_sessions;
};

std::mutex g_clientMutex;
std::shared_ptr<ClientTls> g_client;

// The client for the settings as they are now, made when there is none for them.
std::shared_ptr<ClientTls> ClientForSettings(int& error) {
  TrustSource source = TrustSource::Current();
  std::lock_guard lock(g_clientMutex);
  if (!g_client || g_client->source() != source) {
    std::unique_ptr<ClientTls> made = ClientTls::Make(std::move(source), error);
    if (!made) return nullptr;
    g_client = std::move(made);
  }
  return g_client;
}

// The client whose TLS context the connection uses, while it is still the program's.
std::shared_ptr<ClientTls> ClientOf(const soap* context) {
  std::lock_guard lock(g_clientMutex);
  return g_client && context->ctx != nullptr && g_client->tls() == context->ctx ? g_client : nullptr;
}

int (*g_runtimeClose)(soap*) = nullptr;

// The runtime's own close sends the TLS close alert and then waits, up to five seconds, for the peer's:
// a round trip more for every call, and after a failed exchange (a stalled or vanished peer) only a
// delay. The answer has been read whole by then (its length is known), so the connection's session is
// kept for the next connection of any context, the close alert is sent after a good exchange, and the
// TLS state is dropped at once; the runtime then just closes the socket.
int CloseKeepingSession(soap* context) {
  if (context->ssl != nullptr) {
    if (context->error == SOAP_OK) {
      if (const std::shared_ptr<ClientTls> client = ClientOf(context)) {
        if (SSL_SESSION* session = SSL_get0_session(context->ssl)) client->Keep(context->host, context->port, session);
      }
      SSL_shutdown(context->ssl);
    }
    SSL_free(context->ssl);
    context->ssl = nullptr;
  }
  return g_runtimeClose(context);
}

void LearnRuntimeHooks() {
  static std::once_flag once;
  std::call_once(once, [] {
    soap_ssl_init();
    const SoapContext probe = NewSoapContext();
    if (probe) g_runtimeClose = probe->fclose;
  });
}

}  // namespace

int UseClientTls(soap* context) {
  LearnRuntimeHooks();
  if (g_runtimeClose == nullptr) return SOAP_EOM;
  int error = SOAP_OK;
  const std::shared_ptr<ClientTls> client = ClientForSettings(error);
  if (!client) return error;
  // The context holds its own reference: the runtime releases the TLS context with the context.
  SSL_CTX_up_ref(client->tls());
  context->ctx = client->tls();
  context->ssl_flags = client->flags();
  context->fopen = OpenServiceConnection;
  context->fclose = CloseKeepingSession;
  // The opener follows its sockets for the exit's cut-off; their close forgets them.
  FollowConnections(context);
  return SOAP_OK;
}

SSL_SESSION* SessionToResume(const soap* context, const char* host, int port) {
  const std::shared_ptr<ClientTls> client = ClientOf(context);
  return client && host != nullptr ? client->SessionFor(host, port).release() : nullptr;
}

}  // namespace ws
