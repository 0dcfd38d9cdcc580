/*
 * Serves one fixed HTML page over plain HTTP on a loopback port the system picks. A background
 * thread answers one connection at a time. The constructor binds and then starts the thread. The
 * destructor sets m_stopping and shuts the listener down to wake a blocked accept, then joins.
 * Requests whose text contains AppleWebKit are counted in m_webEngineLoads.
 */
#include "tests/support/page_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

PageServer::PageServer(std::string html) : m_html(std::move(html)) {
  m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 in the zeroed address lets the system choose, and getsockname then reads back the
  // chosen port.
  socklen_t length = sizeof address;
  if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (m_listener >= 0) ::close(m_listener);
    throw std::runtime_error("page server: cannot listen on 127.0.0.1");
  }
  m_port = ntohs(address.sin_port);
  // The thread starts last, once m_listener and m_port are set, because Serve uses the listener at
  // once.
  m_thread = std::thread([this] { Serve(); });
}

PageServer::~PageServer() {
  // The flag is set before shutdown, so the accept failure that shutdown causes ends the loop
  // instead of being retried.
  m_stopping = true;
  ::shutdown(m_listener, SHUT_RDWR);
  m_thread.join();
  ::close(m_listener);
}

std::string PageServer::url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/page.html"; }

void PageServer::Serve() {
  while (!m_stopping) {
    const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    // A failed accept is skipped. After shutdown every accept fails, so only m_stopping ends the
    // loop.
    if (connection < 0) continue;
    Answer(connection);
    ::close(connection);
  }
}

// One request, one answer, then the connection closes.
void PageServer::Answer(int connection) {
  std::string request;
  char buffer[4096];
  // Reads until the blank line that ends the headers and ignores any body. A peer that closes or
  // errors first gets no answer.
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
    if (count <= 0) return;
    request.append(buffer, static_cast<std::size_t>(count));
  }
  // The substring test covers the whole request text, headers included.
  if (request.find("AppleWebKit") != std::string::npos) ++m_webEngineLoads;
  const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                             std::to_string(m_html.size()) + "\r\nConnection: close\r\n\r\n" + m_html;
  for (std::size_t sent = 0; sent < answer.size();) {
    // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of SIGPIPE, which
    // would end the test process.
    const ssize_t count = ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) return;
    sent += static_cast<std::size_t>(count);
  }
}
