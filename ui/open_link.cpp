#include "ui/open_link.h"

#include <cstring>

#include "core/log.h"
#include "core/web_address.h"
#include "platform/process_start.h"
#include "platform/text_convert.h"

namespace ui {
namespace {

constexpr char kLinkOpener[] = "xdg-open";

// Why the desktop's handler gave up, by its documented exit codes.
const char* OpenerFailure(int exitCode) {
  switch (exitCode) {
    case 1: return "the address was not accepted";
    case 2: return "the address does not exist";
    case 3: return "no program to open it with (no browser or mail program)";
    case 4: return "the program to open it with failed";
    default: return "the handler failed";
  }
}

// Logs how the handler ended when it did not open the link (on the thread that reaps it).
void LogWhenNotOpened(const std::string& address, const process_start::Ended& ended) {
  if (ended.exitCode == 0) return;
  if (ended.exitCode < 0) {
    WriteLog("Link not opened: %s was ended by signal %d: %s", kLinkOpener, ended.signal, address.c_str());
    return;
  }
  WriteLog("Link not opened: %s ended with code %d, %s: %s", kLinkOpener, ended.exitCode, OpenerFailure(ended.exitCode),
           address.c_str());
}

}  // namespace

bool IsOpenableLink(const std::wstring& address) {
  return IsWebAddress(address) || IsMailAddress(address);
}

bool OpenLink(const std::wstring& address) {
  const std::string utf8 = WideToUtf8(address);
  if (!IsOpenableLink(address)) {
    WriteLog("Link not opened, not a web or mail address: %s", utf8.c_str());
    return false;
  }
  const process_start::Started started = process_start::Start(
      kLinkOpener, {utf8}, "/", [utf8](const process_start::Ended& ended) { LogWhenNotOpened(utf8, ended); });
  if (!started) {
    WriteLog("Link not opened: %s could not be started (error %d, %s): %s", kLinkOpener, started.error,
             std::strerror(started.error), utf8.c_str());
    return false;
  }
  return true;
}

}  // namespace ui
