#include "platform/process_start.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace process_start {
namespace {

class SpawnAttributes {
 public:
  SpawnAttributes() { m_ready = posix_spawnattr_init(&m_attributes) == 0; }
  ~SpawnAttributes() {
    if (m_ready) posix_spawnattr_destroy(&m_attributes);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  // Own session, default dispositions (SIGPIPE may be ignored here), nothing blocked.
  int Prepare() {
    if (!m_ready) return ENOMEM;
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    if (const int error = posix_spawnattr_setsigdefault(&m_attributes, &all)) return error;
    if (const int error = posix_spawnattr_setsigmask(&m_attributes, &none)) return error;
    return posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  const posix_spawnattr_t* get() const { return &m_attributes; }

 private:
  posix_spawnattr_t m_attributes{};
  bool m_ready = false;
};

class FileActions {
 public:
  FileActions() { m_ready = posix_spawn_file_actions_init(&m_actions) == 0; }
  ~FileActions() {
    if (m_ready) posix_spawn_file_actions_destroy(&m_actions);
  }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;

  int Prepare(const std::string& workingFolder) {
    if (!m_ready) return ENOMEM;
    if (const int error = posix_spawn_file_actions_addchdir_np(&m_actions, workingFolder.c_str())) return error;
    return posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1);
  }
  const posix_spawn_file_actions_t* get() const { return &m_actions; }

 private:
  posix_spawn_file_actions_t m_actions{};
  bool m_ready = false;
};

void ReapWhenItEnds(pid_t pid) {
  std::thread([pid] {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

Started Start(const std::string& programPath, const std::vector<std::string>& arguments,
              const std::string& workingFolder) {
  const int savedErrno = errno;
  Started started;
  SpawnAttributes attributes;
  FileActions actions;
  started.error = attributes.Prepare();
  if (started.error == 0) started.error = actions.Prepare(workingFolder);
  if (started.error == 0) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(programPath.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    started.error = posix_spawn(&pid, programPath.c_str(), actions.get(), attributes.get(), argv.data(), environ);
    if (started.error == 0) {
      started.pid = pid;
      ReapWhenItEnds(pid);
    }
  }
  errno = savedErrno;
  return started;
}

}  // namespace process_start
