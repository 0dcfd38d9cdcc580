#include "app/modules_off.h"

#include <algorithm>

#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "platform/write_mend.h"

std::vector<RefusedModule> RefusedModules(const std::vector<OwnModule>& modules) {
  std::vector<RefusedModule> refused;
  for (const OwnModule& module : modules) {
    if (std::optional<ExposedPlace> place = OwnModuleExposure(module.builtPath)) {
      refused.push_back({module.use, std::move(*place)});
    }
  }
  return refused;
}

std::wstring ModulesOffNotice(const std::vector<RefusedModule>& refused,
                              const std::vector<std::filesystem::path>& buildFolders) {
  const auto refusedFor = [&refused](ModuleUse use) {
    return std::ranges::any_of(refused, [use](const RefusedModule& module) { return module.use == use; });
  };
  const bool webPages = refusedFor(ModuleUse::kWebPages);
  const bool downloads = refusedFor(ModuleUse::kDownloads);
  const std::wstring off = LangText(webPages && downloads ? L"873=" : webPages ? L"871=" : L"872=");

  std::vector<std::filesystem::path> places;  // each once, in the order met
  bool holderOwnsAll = true;
  for (const RefusedModule& module : refused) {
    if (std::ranges::find(places, module.place.path) == places.end()) places.push_back(module.place.path);
    holderOwnsAll = holderOwnsAll && module.place.holderOwnsIt;
  }
  std::string listed;
  for (const std::filesystem::path& place : places) listed += (listed.empty() ? "" : ", ") + place.string();
  const std::wstring mend = holderOwnsAll
                                ? LangFormat(lang_format::kModulesMendByMode, WriteMendCommand(places, buildFolders))
                                : LangText(L"875=");
  return LangFormat(lang_format::kModulesUntrusted, off, listed, mend);
}
