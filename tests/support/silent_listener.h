#pragma once

#include <string>

#include "platform/unique_fd.h"

// A server on 127.0.0.1 that never answers. The system takes the first connections into the
// listener's queue (their connect succeeds and their TLS handshake then waits for ever); with the
// queue full, further connects are left unanswered and wait themselves.
namespace testing_support {

class SilentListener {
 public:
  enum class Stage { Handshake, Connect };

  // Stage::Connect fills the queue first, so that the next connect stalls.
  explicit SilentListener(Stage stage);
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  // "https://127.0.0.1:<port>/TokenService/TokenWS".
  std::string endpoint() const;
  // A connection waits in the queue (Stage::Handshake: the listener makes none itself).
  bool HasWaitingConnection() const;
  // A connect to it is still under way after the time given (the system drops it, as the queue is full).
  bool StallsAConnect(int milliseconds) const;
  // The connects to it that are under way in this system: sent, and neither answered nor given up.
  int ConnectsUnderWay() const;

 private:
  UniqueFd m_listener;
  int m_port = 0;
  UniqueFd m_fillers[2];
};

}  // namespace testing_support
