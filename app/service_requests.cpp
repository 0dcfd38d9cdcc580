#include "app/service_requests.h"

std::optional<std::size_t> DefaultProfilesIndex(const ws::CertificationProfilesAndCAs& answer) {
  const auto& sets = answer.certificationProfiles;
  if (sets.empty()) return std::nullopt;
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    if (sets[i].usedAsDefault) chosen = i;
  }
  return chosen;
}

void KeepProfilesAnswer(const ws::CertificationProfilesAndCAs& answer, std::vector<std::wstring>& provinces,
                        std::shared_ptr<const ws::CertificationProfiles>& defaultProfiles,
                        std::shared_ptr<const ws::CertificationProfilesAndCAs>& profilesAndCAs) {
  auto kept = std::make_shared<const ws::CertificationProfilesAndCAs>(answer);
  provinces = kept->provinces;
  if (const auto index = DefaultProfilesIndex(*kept)) {
    defaultProfiles = std::shared_ptr<const ws::CertificationProfiles>(kept, &kept->certificationProfiles[*index]);
  }
  profilesAndCAs = std::move(kept);
}
