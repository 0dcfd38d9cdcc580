/*
 * Decides whether the computer counts as online: the kForceOnline install setting decides when
 * set, else the getifaddrs list is scanned for a usable interface.
 */
#include "platform/online_check.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <memory>

#include "platform/install_settings.h"

namespace {

bool HasNetworkInterfaceUp() {
  ifaddrs* list = nullptr;
  // An unreadable list counts as offline; the unique_ptr frees it on every return below.
  if (getifaddrs(&list) != 0) return false;
  const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owned(list, &freeifaddrs);
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr) continue;
    const int family = entry->ifa_addr->sa_family;
    const unsigned flags = entry->ifa_flags;
    if ((family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
        !(flags & IFF_LOOPBACK)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool IsOnline() {
  const std::string forced = install::Get(install::kForceOnline);
  // Any other value, empty included, falls through to the interface check.
  if (forced == "1") return true;
  if (forced == "0") return false;
  return HasNetworkInterfaceUp();
}
