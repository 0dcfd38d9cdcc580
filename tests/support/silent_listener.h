#pragma once

#include <string>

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
  // A connection waits in the queue beyond those the listener made itself.
  bool HasWaitingConnection() const;
  // A connect to it is still under way after the time given (the system drops it, as the queue is full).
  bool StallsAConnect(int milliseconds) const;

 private:
  int m_listener = -1;
  int m_port = 0;
  int m_fillers[2] = {-1, -1};
};

}  // namespace testing_support
