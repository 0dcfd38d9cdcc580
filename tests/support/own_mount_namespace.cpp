/*
 * Runs a program in a forked child that first takes a private mount namespace and runs a
 * preparation callback. The parent collects the child's output and errors through one pipe, along
 * with its exit status. Statuses 120 and 121 carry the child's setup failures back to the parent:
 * the first becomes a skip reason, the second a thrown error. CoverFolderOf is such a preparation
 * step: it mounts a tmpfs over a file's folder and puts the file back inside.
 */
#include "tests/support/own_mount_namespace.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace testing_support {
namespace {

constexpr int kNoNamespace = 120;  // the child's exit status when it could not have a mount namespace
constexpr int kNotPrepared = 121;  // when prepare failed or the program could not be started

std::string ReadAll(int fd) {
  std::string read;
  char buffer[4096];
  // Reads until end of file, retrying on EINTR. Any other read error ends the text early with what
  // was read so far.
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (got > 0) read.append(buffer, static_cast<std::size_t>(got));
    else if (errno != EINTR) break;
  }
  return read;
}

}  // namespace

std::optional<ProgramRun> RunInOwnMountNamespace(const std::vector<std::string>& argv,
                                                 const std::function<std::string()>& prepare, std::string& skipped) {
  // execv takes arguments[0] as a path and searches no PATH, so argv must be non-empty and its
  // first entry must name the program's file.
  std::vector<char*> arguments;
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  int ends[2];
  // O_CLOEXEC keeps the pipe out of the started program except through descriptors 1 and 2,
  // because dup2 clears the flag on the copies.
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
  const pid_t child = fork();
  if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (child == 0) {
    dup2(ends[1], STDOUT_FILENO);
    dup2(ends[1], STDERR_FILENO);
    // Making / recursively private stops the child's later mounts from spreading back to the
    // caller's namespace.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      std::fprintf(stderr, "no mount namespace of its own: %s", std::strerror(errno));
      _exit(kNoNamespace);
    }
    // An empty text from prepare, or no prepare at all, means the child goes on to start the
    // program.
    if (const std::string failed = prepare ? prepare() : std::string(); !failed.empty()) {
      std::fprintf(stderr, "%s", failed.c_str());
      _exit(kNotPrepared);
    }
    // execv returns only when it fails.
    execv(arguments[0], arguments.data());
    std::fprintf(stderr, "%s could not be started: %s", arguments[0], std::strerror(errno));
    _exit(kNotPrepared);
  }
  // The parent closes its write end so that ReadAll sees end of file once the child is done with
  // the pipe. Without this the read would never finish.
  close(ends[1]);
  ProgramRun run;
  run.output = ReadAll(ends[0]);
  close(ends[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A death by signal becomes 128 plus the signal number, as shells report it; SIGKILL (9), for
  // example, gives 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (run.status == kNoNamespace) {
    skipped = run.output;
    return std::nullopt;
  }
  if (run.status == kNotPrepared) throw std::runtime_error(run.output);
  return run;
}

std::string CoverFolderOf(const std::filesystem::path& file, mode_t mode, std::optional<gid_t> group,
                          const std::filesystem::path& spare) {
  // Mounting over the folder hides the file, so the file is first copied to spare and later copied
  // back into the new tmpfs.
  const std::filesystem::path folder = file.parent_path();
  const std::filesystem::path copy = spare / file.filename();
  std::error_code error;
  std::filesystem::copy_file(file, copy, error);
  if (error) return "the copy of " + file.string() + " could not be made: " + error.message();
  char options[32];
  // The mode is written in octal, at least four digits, so mode 0750 gives mode=0750.
  std::snprintf(options, sizeof options, "mode=%04o", static_cast<unsigned>(mode));
  if (mount("kw-cover", folder.c_str(), "tmpfs", 0, options) != 0) return std::string("tmpfs: ") + std::strerror(errno);
  // A uid of -1 tells chown to leave the owner as it is and change only the group.
  if (group && chown(folder.c_str(), static_cast<uid_t>(-1), *group) != 0) {
    return folder.string() + " could not be given to its group: " + std::strerror(errno);
  }
  std::filesystem::copy_file(copy, file, error);
  if (error) return "the copy could not be put back: " + error.message();
  return {};
}

}  // namespace testing_support
