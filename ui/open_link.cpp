#include "ui/open_link.h"

#include "core/log.h"
#include "core/web_address.h"
#include "platform/process_start.h"
#include "platform/text_convert.h"

namespace ui {
namespace {

constexpr char kLinkOpener[] = "xdg-open";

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
  const process_start::Started started = process_start::Start(kLinkOpener, {utf8}, "/");
  if (!started) {
    WriteLog("xdg-open could not be started. error= %d", started.error);
    return false;
  }
  return true;
}

}  // namespace ui
