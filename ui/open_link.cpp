#include "ui/open_link.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "core/log.h"
#include "core/web_address.h"
#include "platform/text_convert.h"

extern char** environ;

namespace ui {
bool IsOpenableLink(const std::wstring& address) {
  return IsWebAddress(address) || IsMailAddress(address);
}

bool OpenLink(const std::wstring& address) {
  const std::string utf8 = WideToUtf8(address);
  if (!IsOpenableLink(address)) {
    WriteLog("Link not opened, not a web or mail address: %s", utf8.c_str());
    return false;
  }
  std::string program = "xdg-open";
  std::string argument = utf8;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (error != 0) {
    WriteLog("xdg-open could not be started. error= %d", error);
    return false;
  }
  // The handler returns quickly; its exit is collected so that it leaves nothing behind.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

}  // namespace ui
