// kw-test-sandbox COMMAND [ARG...]: runs a command that is no test program of this build (a script that
// starts the program, a tool around a bench) in a sandbox of its own, the one every test program makes
// for itself (test_sandbox.cpp, linked in): what the command and the programs it starts write in their
// temporary folder, home and XDG folders goes when the command ends. Ends as the command ended.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kw-test-sandbox COMMAND [ARG...]\n");
    return 2;
  }
  pid_t child = 0;
  const int spawnError = posix_spawnp(&child, argv[1], nullptr, nullptr, argv + 1, environ);
  if (spawnError != 0) {
    std::fprintf(stderr, "kw-test-sandbox: cannot start %s: %s\n", argv[1], std::strerror(spawnError));
    return 127;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      std::perror("kw-test-sandbox: waitpid");
      return 1;
    }
  }
  // Returned, not exited: the sandbox goes with the program's static objects.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
