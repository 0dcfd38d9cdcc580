#include "platform/process_start.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>

extern char** environ;

namespace process_start {
namespace {

// A posix_spawn attribute or file-action object, destroyed with its owner; get() is null when it could
// not be made.
template <class T, int (*Init)(T*), int (*Destroy)(T*)>
class SpawnObject {
 public:
  SpawnObject() : m_ready(Init(&m_object) == 0) {}
  ~SpawnObject() {
    if (m_ready) Destroy(&m_object);
  }
  SpawnObject(const SpawnObject&) = delete;
  SpawnObject& operator=(const SpawnObject&) = delete;

  T* get() { return m_ready ? &m_object : nullptr; }

 private:
  T m_object{};
  bool m_ready;
};

using SpawnAttributes = SpawnObject<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;
using FileActions =
    SpawnObject<posix_spawn_file_actions_t, posix_spawn_file_actions_init, posix_spawn_file_actions_destroy>;

// Own session, default dispositions (SIGPIPE may be ignored here), nothing blocked.
int Prepare(posix_spawnattr_t* attributes) {
  if (attributes == nullptr) return ENOMEM;
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  if (const int error = posix_spawnattr_setsigdefault(attributes, &all)) return error;
  if (const int error = posix_spawnattr_setsigmask(attributes, &none)) return error;
  return posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

// The working folder, and every descriptor above the standard three closed.
int Prepare(posix_spawn_file_actions_t* actions, const std::string& workingFolder) {
  if (actions == nullptr) return ENOMEM;
  if (const int error = posix_spawn_file_actions_addchdir_np(actions, workingFolder.c_str())) return error;
  return posix_spawn_file_actions_addclosefrom_np(actions, STDERR_FILENO + 1);
}

// The child enters the working folder before it looks the program up, so a relative path would name a
// file below that folder, not the one the caller means (and may have checked): it is made absolute
// here. A bare name stays a name for the PATH search.
int ProgramPathAsGiven(const std::string& programPath, std::string& path) {
  if (programPath.empty() || programPath.front() == '/' || programPath.find('/') == std::string::npos) {
    path = programPath;
    return 0;
  }
  std::error_code error;
  path = std::filesystem::absolute(programPath, error).string();
  return error ? error.value() : 0;
}

void ReapWhenItEnds(pid_t pid, std::function<void(const Ended&)> onEnd) {
  std::thread([pid, onEnd = std::move(onEnd)] {
    int status = 0;
    pid_t reaped = -1;
    while ((reaped = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (!onEnd || reaped != pid) return;
    if (WIFEXITED(status)) {
      onEnd({.exitCode = WEXITSTATUS(status)});
    } else {
      onEnd({.exitCode = -1, .signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0});
    }
  }).detach();
}

}  // namespace

Started Start(const std::string& programPath, const std::vector<std::string>& arguments,
              const std::string& workingFolder) {
  return Start(programPath, arguments, workingFolder, nullptr);
}

Started Start(const std::string& programPath, const std::vector<std::string>& arguments,
              const std::string& workingFolder, std::function<void(const Ended&)> onEnd) {
  const int savedErrno = errno;
  Started started;
  SpawnAttributes attributes;
  FileActions actions;
  std::string path;
  started.error = ProgramPathAsGiven(programPath, path);
  if (started.error == 0) started.error = Prepare(attributes.get());
  if (started.error == 0) started.error = Prepare(actions.get(), workingFolder);
  if (started.error == 0) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(programPath.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    started.error = posix_spawnp(&pid, path.c_str(), actions.get(), attributes.get(), argv.data(), environ);
    if (started.error == 0) {
      started.pid = pid;
      ReapWhenItEnds(pid, std::move(onEnd));
    }
  }
  errno = savedErrno;
  return started;
}

}  // namespace process_start
