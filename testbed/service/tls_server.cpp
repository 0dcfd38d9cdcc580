#include "testbed/service/tls_server.h"

#include <csignal>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsvc {

bool TlsConnection::Read(std::string& buffer) {
  char chunk[16384];
  const int count = SSL_read(m_ssl, chunk, sizeof chunk);
  if (count <= 0) return false;
  buffer.append(chunk, static_cast<std::size_t>(count));
  m_server.Count(count);
  return true;
}

bool TlsConnection::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const int count = SSL_write(m_ssl, bytes.data(), static_cast<int>(bytes.size()));
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

void TlsConnection::Abort() {
  m_aborted = true;
  ::shutdown(m_socket, SHUT_RDWR);
}

bool TlsConnection::Hold(std::chrono::milliseconds duration) {
  std::unique_lock lock(m_server.m_mutex);
  return !m_server.m_stopped.wait_for(lock, duration, [this] { return m_server.m_stopping.load(); });
}

bool TlsConnection::resumed() const { return SSL_session_reused(m_ssl) == 1; }

TlsServer::TlsServer(EVP_PKEY* key, const std::vector<X509*>& chain, Handler handler, int highestVersion)
    : m_handler(std::move(handler)) {
  // A client that goes away mid-answer must not end the process on the next write.
  std::signal(SIGPIPE, SIG_IGN);
  m_context = SSL_CTX_new(TLS_server_method());
  if (m_context != nullptr && highestVersion != 0) {
    if (highestVersion < TLS1_2_VERSION) {
      SSL_CTX_set_security_level(m_context, 0);
      SSL_CTX_set_min_proto_version(m_context, 0);
    }
    SSL_CTX_set_max_proto_version(m_context, highestVersion);
  }
  if (m_context == nullptr || chain.empty() || SSL_CTX_use_certificate(m_context, chain.front()) != 1 ||
      SSL_CTX_use_PrivateKey(m_context, key) != 1) {
    throw std::runtime_error("test service: TLS context set-up failed");
  }
  for (std::size_t i = 1; i < chain.size(); ++i) SSL_CTX_add1_chain_cert(m_context, chain[i]);

  m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(m_listener, 64) != 0 ||
      ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (m_listener >= 0) ::close(m_listener);
    SSL_CTX_free(m_context);
    throw std::runtime_error("test service: cannot listen on 127.0.0.1");
  }
  m_port = ntohs(address.sin_port);
  m_acceptor = std::thread([this] { AcceptLoop(); });
}

TlsServer::~TlsServer() {
  Stop();
  SSL_CTX_free(m_context);
}

void TlsServer::Stop() {
  {
    std::lock_guard lock(m_mutex);
    if (m_stopping.exchange(true)) return;
    for (const int socket : m_openSockets) ::shutdown(socket, SHUT_RDWR);
  }
  m_stopped.notify_all();
  ::shutdown(m_listener, SHUT_RDWR);
  m_acceptor.join();
  ::close(m_listener);
  std::list<Worker> connections;
  {
    std::lock_guard lock(m_mutex);
    connections.swap(m_connections);
  }
  for (Worker& connection : connections) connection.thread.join();
}

void TlsServer::JoinFinished() {
  std::list<Worker> finished;
  {
    std::lock_guard lock(m_mutex);
    for (auto it = m_connections.begin(); it != m_connections.end();) {
      auto next = std::next(it);
      if (it->finished) finished.splice(finished.end(), m_connections, it);
      it = next;
    }
  }
  for (Worker& connection : finished) connection.thread.join();
}

ConnectionStats TlsServer::stats() const {
  std::lock_guard lock(m_mutex);
  return m_stats;
}

void TlsServer::Count(long long bytes) {
  std::lock_guard lock(m_mutex);
  m_stats.bytesReceived += bytes;
}

void TlsServer::AcceptLoop() {
  while (!m_stopping) {
    const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) {
      if (m_stopping) break;
      continue;
    }
    JoinFinished();
    std::lock_guard lock(m_mutex);
    if (m_stopping) {
      ::close(socket);
      break;
    }
    ++m_stats.accepted;
    m_openSockets.push_back(socket);
    Worker& worker = m_connections.emplace_back();
    worker.thread = std::thread([this, socket, &worker] {
      Serve(socket);
      worker.finished = true;
    });
  }
}

void TlsServer::Serve(int socket) {
  SSL* ssl = SSL_new(m_context);
  SSL_set_fd(ssl, socket);
  if (SSL_accept(ssl) == 1) {
    TlsConnection connection(*this, socket, ssl);
    if (connection.resumed()) {
      std::lock_guard lock(m_mutex);
      ++m_stats.handshakesResumed;
    }
    m_handler(connection);
    if (!connection.m_aborted) SSL_shutdown(ssl);
  } else {
    std::lock_guard lock(m_mutex);
    ++m_stats.handshakesFailed;
  }
  SSL_free(ssl);
  std::lock_guard lock(m_mutex);
  m_openSockets.remove(socket);
  ::close(socket);
}

}  // namespace testsvc
