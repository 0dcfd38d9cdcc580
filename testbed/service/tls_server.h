#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <openssl/ssl.h>

// A TLS server on 127.0.0.1 and a free port: accepts connections on its own thread and runs the
// handler for each on a thread of its own. Stopping shuts every socket down, which ends blocked reads.
namespace testsvc {

class TlsServer;

class TlsConnection {
 public:
  // Some bytes appended to the buffer; false at the end of the stream or on an error.
  bool Read(std::string& buffer);
  bool Write(std::string_view bytes);
  // Ends the connection without the TLS close alert, as a dropped connection does.
  void Abort();
  // Waits until the time has passed (true) or the server stops (false).
  bool Hold(std::chrono::milliseconds duration);
  // Whether the client resumed an earlier TLS session rather than making a full handshake.
  bool resumed() const;

 private:
  friend class TlsServer;
  TlsConnection(TlsServer& server, int socket, SSL* ssl) : m_server(server), m_socket(socket), m_ssl(ssl) {}

  TlsServer& m_server;
  int m_socket;
  SSL* m_ssl;
  bool m_aborted = false;
};

struct ConnectionStats {
  int accepted = 0;           // TCP connections
  int handshakesFailed = 0;   // TLS handshakes the client (or anything else) broke off
  int handshakesResumed = 0;  // completed handshakes that resumed an earlier session
  long long bytesReceived = 0;  // bytes read after a completed handshake
};

class TlsServer {
 public:
  using Handler = std::function<void(TlsConnection&)>;

  // The key and certificate chain the server presents (certificate first, then its issuers).
  // highestVersion (TLS1_1_VERSION, say) limits the protocol versions offered; versions older than
  // TLS 1.2 then run at security level 0, as an old server's would. 0: every version OpenSSL allows.
  TlsServer(EVP_PKEY* key, const std::vector<X509*>& chain, Handler handler, int highestVersion = 0);
  ~TlsServer();
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  int port() const { return m_port; }
  ConnectionStats stats() const;
  void Stop();

 private:
  friend class TlsConnection;
  void AcceptLoop();
  void Serve(int socket);
  void Count(long long bytes);
  void JoinFinished();

  struct Worker {
    std::thread thread;
    std::atomic<bool> finished{false};
  };

  Handler m_handler;
  SSL_CTX* m_context = nullptr;
  int m_listener = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  mutable std::mutex m_mutex;
  std::condition_variable m_stopped;
  std::list<int> m_openSockets;
  std::list<Worker> m_connections;
  ConnectionStats m_stats;
  std::thread m_acceptor;
};

}  // namespace testsvc
