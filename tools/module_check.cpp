// kw-module-check CHECKOUT: whether the program built beside this tool will load its own modules (the web
// view's and the download module), which it refuses where another user could have put them or changed
// them. The scripts run it before they start the program or the tests; for a module it would refuse it
// says why and what to change, naming the place and the command, and ends with 1.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "platform/trusted_file.h"

namespace {

namespace fs = std::filesystem;

bool IsWithin(const fs::path& place, const fs::path& folder) {
  const fs::path relative = place.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// What the holder runs so that the place no longer lets others in.
std::string WhatToChange(const TrustedFile& refused, const fs::path& checkout) {
  const std::string place = refused.exposedPlace.string();
  switch (refused.exposure) {
    case Exposure::kOthersMayWrite:
      if (IsWithin(refused.exposedPlace, checkout)) {
        return "Let no one but you write the checkout, then start again:\n  chmod -R go-w " + checkout.string() + "\n";
      }
      return "Let no one but you write it, then start again:\n  chmod go-w " + place +
             "\nor clone the checkout into a folder that only you may write, and start there.\n";
    case Exposure::kAnotherOwner:
      return "Clone the checkout into a folder of your own, and start there.\n";
    case Exposure::kNone:
      break;
  }
  return "Build it again, then start again.\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kw-module-check CHECKOUT\n");
    return 2;
  }
  const fs::path checkout = fs::path(argv[1]).lexically_normal();
  std::set<std::string> told;  // a place both modules lie behind is named once
  for (const char* module : {KW_WEB_VIEW_MODULE, KW_DOWNLOAD_MODULE}) {
    const TrustedFile checked = OpenTrustedFile(module);
    if (checked.file.valid() || !told.insert(checked.refusal).second) continue;
    std::fprintf(stderr,
                 "The program would not load its module %s, so its web panel and every download (its "
                 "configuration, the update check, the updates) would be off:\n  %s\n%s",
                 module, checked.refusal.c_str(), WhatToChange(checked, checkout).c_str());
  }
  return told.empty() ? 0 : 1;
}
