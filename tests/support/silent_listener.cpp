#include "tests/support/silent_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace testing_support {
namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

// A connect to the port, left under way.
UniqueFd StartConnect(int port) {
  UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  const sockaddr_in address = Loopback(port);
  if (!socket.valid() || (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
                          errno != EINPROGRESS)) {
    throw std::runtime_error("silent listener: cannot connect");
  }
  return socket;
}

}  // namespace

SilentListener::SilentListener(Stage stage) : m_listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  // A queue of one for the connect stage, filled below; room for several for the handshake stage.
  if (!m_listener.valid() || ::bind(m_listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(m_listener.get(), stage == Stage::Connect ? 0 : 16) != 0 ||
      ::getsockname(m_listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("silent listener: cannot listen");
  }
  m_port = ntohs(address.sin_port);
  if (stage == Stage::Connect) {
    for (UniqueFd& filler : m_fillers) filler = StartConnect(m_port);
  }
}

SilentListener::~SilentListener() = default;

std::string SilentListener::endpoint() const {
  return "https://127.0.0.1:" + std::to_string(m_port) + "/TokenService/TokenWS";
}

bool SilentListener::HasWaitingConnection() const {
  pollfd waiting{m_listener.get(), POLLIN, 0};
  return ::poll(&waiting, 1, 0) == 1;
}

bool SilentListener::StallsAConnect(int milliseconds) const {
  const UniqueFd probe = StartConnect(m_port);
  pollfd connected{probe.get(), POLLOUT, 0};
  return ::poll(&connected, 1, milliseconds) == 0;
}

int SilentListener::ConnectsUnderWay() const {
  // The system's table of TCP sockets: a row per socket, the remote address as hex "address:port" in
  // the third column and the state in the fourth (02: the connect was sent, no answer yet).
  char ownAddress[16];
  std::snprintf(ownAddress, sizeof ownAddress, "0100007F:%04X", static_cast<unsigned>(m_port));
  std::ifstream table("/proc/net/tcp");
  std::string row;
  std::getline(table, row);  // the headings
  int count = 0;
  while (std::getline(table, row)) {
    std::istringstream columns(row);
    std::string slot, local, remote, state;
    columns >> slot >> local >> remote >> state;
    count += remote == ownAddress && state == "02";
  }
  return count;
}

}  // namespace testing_support
