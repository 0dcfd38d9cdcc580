#include "app/modules_off.h"

#include <algorithm>

#include "core/lang_format_keys.h"
#include "core/lang_text.h"

std::vector<RefusedModule> RefusedModules(const std::vector<OwnModule>& modules) {
  std::vector<RefusedModule> refused;
  for (const OwnModule& module : modules) {
    if (std::optional<ExposedPlace> place = OwnModuleExposure(module.builtPath)) {
      refused.push_back({module.use, std::move(*place)});
    }
  }
  return refused;
}

std::wstring ModulesOffNotice(const std::vector<RefusedModule>& refused) {
  const auto refusedFor = [&refused](ModuleUse use) {
    return std::ranges::any_of(refused, [use](const RefusedModule& module) { return module.use == use; });
  };
  const bool webPages = refusedFor(ModuleUse::kWebPages);
  const bool downloads = refusedFor(ModuleUse::kDownloads);
  const std::wstring off = LangText(webPages && downloads ? L"873=" : webPages ? L"871=" : L"872=");

  std::vector<std::string> places;  // each once, in the order met
  bool holderOwnsAll = true;
  for (const RefusedModule& module : refused) {
    const std::string place = module.place.path.string();
    if (std::ranges::find(places, place) == places.end()) places.push_back(place);
    holderOwnsAll = holderOwnsAll && module.place.holderOwnsIt;
  }
  std::string listed;
  std::string arguments;
  for (const std::string& place : places) {
    listed += (listed.empty() ? "" : ", ") + place;
    arguments += (arguments.empty() ? "" : " ") + place;
  }
  const std::wstring mend = holderOwnsAll ? LangFormat(lang_format::kModulesMendByMode, arguments) : LangText(L"875=");
  return LangFormat(lang_format::kModulesUntrusted, off, listed, mend);
}
