#include "ui/open_link.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cwctype>
#include <thread>

#include "core/log.h"
#include "platform/text_convert.h"

extern char** environ;

namespace ui {
namespace {

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::towlower(static_cast<wint_t>(text[i])) != static_cast<wint_t>(prefix[i])) return false;
  }
  return true;
}

}  // namespace

bool IsOpenableLink(const std::wstring& address) {
  return StartsWithNoCase(address, L"http://") || StartsWithNoCase(address, L"https://") ||
         StartsWithNoCase(address, L"mailto:");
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
