/*
 * Filters a CA's profile group through IsListed. A listed profile needs a name, and in ForIssue
 * mode also useForIssue. Positions in that filtered list map back to profiles. ListedProfileNames,
 * ListedProfileAt and FindListedProfile all share IsListed, so a position from one matches an
 * index in another. The renewal lists use the opposite filter, profiles not for issue, and keep
 * nameless ones.
 */
#include "flows/profile_choice.h"

#include "core/service_enums.h"

namespace {

bool IsListed(const ws::CertificationProfileDetail& profile, ListedProfiles listed) {
  // A nameless profile is never listed, whatever the mode.
  return profile.certificationProfileName && (listed == ListedProfiles::All || profile.useForIssue);
}

}  // namespace

const ws::ProfileGroup* ProfileGroupOf(const ws::CertificationProfiles& ca, int customerType) {
  const std::optional<ws::ProfileGroup>* group = nullptr;
  switch (customerType) {
    case PERSONAL:
      group = &ca.personalProfile;
      break;
    case ENTERPRISE:
      group = &ca.enterpriseProfile;
      break;
    case STAFF:
      group = &ca.staffProfile;
      break;
    default:
      return nullptr;
  }
  // A group that is present but empty is still returned, not null.
  return *group ? &**group : nullptr;
}

std::vector<std::wstring> ListedProfileNames(const ws::ProfileGroup* group, ListedProfiles listed) {
  std::vector<std::wstring> names;
  if (!group) return names;
  for (const auto& profile : group->profiles) {
    if (IsListed(profile, listed)) names.push_back(*profile.certificationProfileName);
  }
  return names;
}

const ws::CertificationProfileDetail* ListedProfileAt(const ws::ProfileGroup* group, ListedProfiles listed,
                                                      std::size_t position) {
  if (!group) return nullptr;
  for (const auto& profile : group->profiles) {
    if (!IsListed(profile, listed)) continue;
    // With listed flags yes, no, yes, position 1 gives the third profile, because skipped entries
    // do not count.
    if (position == 0) return &profile;
    --position;
  }
  return nullptr;
}

std::vector<std::wstring> RenewalProfileNames(const std::vector<ws::CertificationProfileDetail>& profiles) {
  std::vector<std::wstring> names;
  for (const auto& profile : profiles) {
    // value_or keeps a slot for a nameless profile so the indexes line up with RenewalProfileAt.
    if (!profile.useForIssue) names.push_back(profile.certificationProfileName.value_or(std::wstring()));
  }
  return names;
}

const ws::CertificationProfileDetail* RenewalProfileAt(const std::vector<ws::CertificationProfileDetail>& profiles,
                                                       int position) {
  for (const auto& profile : profiles) {
    // Post-decrement makes position 0 match the first profile not for issue; a negative position
    // never reaches 0.
    if (!profile.useForIssue && position-- == 0) return &profile;
  }
  return nullptr;
}

std::optional<ProfileMatch> FindListedProfile(const ws::CertificationProfilesAndCAs& cas, int customerType,
                                              int profileId, ListedProfiles listed) {
  std::optional<ProfileMatch> match;
  for (std::size_t caIndex = 0; caIndex < cas.certificationProfiles.size(); ++caIndex) {
    const ws::ProfileGroup* group = ProfileGroupOf(cas.certificationProfiles[caIndex], customerType);
    if (!group) continue;
    // The position counts only listed entries and restarts for each CA.
    std::size_t position = 0;
    for (const auto& profile : group->profiles) {
      if (!IsListed(profile, listed)) continue;
      if (profile.certificationProfileId == profileId) {
        match = ProfileMatch{caIndex, position};
        // The break leaves only this CA's list, so a later CA overwrites the match: the id at
        // position 2 of CA 0 and position 0 of CA 3 gives {3, 0}.
        break;
      }
      ++position;
    }
  }
  return match;
}
