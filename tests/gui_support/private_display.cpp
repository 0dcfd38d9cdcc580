#include "tests/gui_support/private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace gui_test {
namespace {

// Generous: on a busy machine a new Xvfb can take many seconds to accept connections.
constexpr int kStartTimeoutMs = 60000;

}  // namespace

PrivateDisplay::PrivateDisplay() {
  const char* mode = std::getenv("KW_GUI_TEST_DISPLAY");
  if (mode && std::strcmp(mode, "shared") == 0) {
    if (const char* display = std::getenv("DISPLAY")) m_name = display;
    return;
  }
  if (Start()) {
    setenv("DISPLAY", m_name.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XAUTHORITY");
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

  const pid_t parent = getpid();
  m_pid = fork();
  if (m_pid == 0) {
    // The display goes with the test process, also when the test process crashes or is killed.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    close(pipeFds[0]);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  if (m_pid < 0) {
    close(pipeFds[0]);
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
    std::fprintf(stderr, "Xvfb did not start within %d s\n", kStartTimeoutMs / 1000);
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    return false;
  }
  m_name = ":" + number;
  return true;
}

}  // namespace gui_test
