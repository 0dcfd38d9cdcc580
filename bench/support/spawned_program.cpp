/*
 * Starts a command with posix_spawn under this process's environment and keeps its pid; Running
 * polls for the end without blocking, and the destructor sends SIGTERM, waits, then kills and
 * reaps.
 */
#include "bench/support/spawned_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

SpawnedProgram::SpawnedProgram(const std::vector<std::string>& command) {
  std::vector<char*> arguments;
  for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  // An empty command or a failed spawn leaves m_pid at -1, so started() reports false.
  if (command.empty() || posix_spawn(&m_pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) m_pid = -1;
}

bool SpawnedProgram::Running() {
  if (!started() || m_ended) return false;
  pid_t reaped = 0;
  do {
    reaped = waitpid(m_pid, nullptr, WNOHANG);
  } while (reaped == -1 && errno == EINTR);  // a signal is no news of the child
  // Any nonzero result, the reaped pid or an error, marks it ended for good.
  m_ended = reaped != 0;
  return !m_ended;
}

SpawnedProgram::~SpawnedProgram() {
  if (!Running()) return;
  kill(m_pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (!Running()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(m_pid, SIGKILL);
  while (waitpid(m_pid, nullptr, 0) == -1 && errno == EINTR) {
  }
}
