// kw-module-check: whether the program built beside this tool will load its own modules (the web view's
// and the download module), which it refuses where another user could have put them or changed them.
// The scripts run it before they start the program or the tests; for a module it would refuse it says
// why and what to change, naming the place and the command (as the program's notice does), and ends
// with 1.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/trusted_file.h"
#include "platform/write_mend.h"

namespace {

namespace fs = std::filesystem;

// What the holder runs so that the place no longer lets others in.
std::string WhatToChange(const TrustedFile& refused, const std::vector<fs::path>& buildFolders) {
  switch (refused.exposure) {
    case Exposure::kOthersMayWrite: {
      if (!refused.holderOwnsExposedPlace) {
        return "It is not yours to change: clone the checkout into a folder of your own, and start there.\n";
      }
      std::string change = "Make sure that only you can write it, then start again:\n  " +
                           WriteMendCommand({refused.exposedPlace}, buildFolders) + "\n";
      if (!IsOfTheBuild(refused.exposedPlace, buildFolders)) {
        change += "or clone the checkout into a folder that only you may write, and start there.\n";
      }
      return change;
    }
    case Exposure::kAnotherOwner:
      return "Clone the checkout into a folder of your own, and start there.\n";
    case Exposure::kNone:
      break;
  }
  return "Build it again, then start again.\n";
}

}  // namespace

int main(int argc, char**) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: kw-module-check\n");
    return 2;
  }
  const std::vector<fs::path> buildFolders = BuildFolders();
  const struct {
    const char* path;
    const char* serves;  // what is off without it
  } modules[] = {{KW_WEB_VIEW_MODULE, "its web panel"},
                 {KW_DOWNLOAD_MODULE, "every download (its configuration, the update check, the updates)"}};
  // Each refusal once, with the modules it keeps out: a place both lie behind is named once.
  struct Refusal {
    TrustedFile checked;
    std::string modules;
    std::string off;
  };
  std::vector<Refusal> refusals;
  for (const auto& module : modules) {
    TrustedFile checked = OpenTrustedFile(module.path);
    if (checked.file.valid()) continue;
    auto same = std::find_if(refusals.begin(), refusals.end(),
                             [&checked](const Refusal& refusal) { return refusal.checked.refusal == checked.refusal; });
    if (same == refusals.end()) {
      refusals.push_back({std::move(checked), module.path, module.serves});
    } else {
      same->modules += std::string(" and ") + module.path;
      same->off += std::string(" and ") + module.serves;
    }
  }
  for (const Refusal& refusal : refusals) {
    std::fprintf(stderr, "The program would not load %s, so %s would be off:\n  %s\n%s", refusal.modules.c_str(),
                 refusal.off.c_str(), refusal.checked.refusal.c_str(),
                 WhatToChange(refusal.checked, buildFolders).c_str());
  }
  return refusals.empty() ? 0 : 1;
}
