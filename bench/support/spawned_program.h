#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A program the benchmark starts as the holder would: posix_spawn of its path with the arguments given,
// with this process's environment (so the bench world's settings: the test-bed module, the loopback
// service). The object ends it: SIGTERM, up to two seconds to end, then SIGKILL.
class SpawnedProgram {
 public:
  explicit SpawnedProgram(const char* path) : SpawnedProgram(std::vector<std::string>{path}) {}
  // The path first, then the arguments.
  explicit SpawnedProgram(const std::vector<std::string>& command);
  ~SpawnedProgram();
  SpawnedProgram(const SpawnedProgram&) = delete;
  SpawnedProgram& operator=(const SpawnedProgram&) = delete;

  bool started() const { return m_pid > 0; }
  pid_t pid() const { return m_pid; }
  // Whether it has started and not ended yet.
  bool Running();

 private:
  pid_t m_pid = -1;
  bool m_ended = false;
};
