#include "tests/gui_support/private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace gui_test {
namespace {

constexpr int kStartTimeoutMs = 15000;

}  // namespace

PrivateDisplay::PrivateDisplay() {
  const char* mode = std::getenv("KW_GUI_TEST_DISPLAY");
  if (!(mode && std::strcmp(mode, "shared") == 0) && Start()) {
    setenv("DISPLAY", m_name.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XAUTHORITY");
  } else if (const char* display = std::getenv("DISPLAY")) {
    m_name = display;
  }
}

PrivateDisplay::~PrivateDisplay() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  waitpid(m_pid, nullptr, 0);
}

bool PrivateDisplay::Start() {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  const std::string displayFd = std::to_string(pipeFds[1]);
  std::vector<std::string> args = {"Xvfb", "-displayfd", displayFd, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int error = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (error != 0) {
    close(pipeFds[0]);
    m_pid = -1;
    return false;
  }

  // Xvfb writes the display number it took, and a line end, once it accepts connections.
  std::string number;
  pollfd readable{pipeFds[0], POLLIN, 0};
  while (poll(&readable, 1, kStartTimeoutMs) > 0) {
    char c = 0;
    if (read(pipeFds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(pipeFds[0]);
  if (number.empty()) {
    std::fprintf(stderr, "Xvfb did not start; using the given display\n");
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    return false;
  }
  m_name = ":" + number;
  return true;
}

}  // namespace gui_test
