#pragma once

#include <unistd.h>

#include <utility>

// An owned file descriptor, closed when the object goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : m_fd(fd) {}
  ~UniqueFd() { Close(); }
  UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Close();
      m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  bool valid() const { return m_fd >= 0; }
  int get() const { return m_fd; }

  // Gives the descriptor up, open, to whatever keeps it from now on.
  int Release() { return std::exchange(m_fd, -1); }

  // close()'s result (0 when nothing was open); the descriptor is gone either way.
  int Close() { return m_fd >= 0 ? close(std::exchange(m_fd, -1)) : 0; }

 private:
  int m_fd = -1;
};
