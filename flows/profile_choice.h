#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ws/service_values.h"

// Which certificate profiles the subscriber forms offer, and which of them a prepared request names.
// An absent profile group, name or id is skipped.

// A CA's profile group for the customer type (personal, enterprise or staff); null when absent or for
// another type.
const ws::ProfileGroup* ProfileGroupOf(const ws::CertificationProfiles& ca, int customerType);

// Which profiles of a group a form lists: those enabled for issue (registration) or all (re-issue).
enum class ListedProfiles { ForIssue, All };

// The names the form lists for the group, in order.
std::vector<std::wstring> ListedProfileNames(const ws::ProfileGroup* group, ListedProfiles listed);

// The profile a form lists at the position (0 first), as ListedProfileNames lists them; null when the
// list is shorter.
const ws::CertificationProfileDetail* ListedProfileAt(const ws::ProfileGroup* group, ListedProfiles listed,
                                                      std::size_t position);

// The names the renewal page lists: those of the profiles not for issue, in order, an absent name as
// an empty text, so that the n-th entry is the n-th such profile.
std::vector<std::wstring> RenewalProfileNames(const std::vector<ws::CertificationProfileDetail>& profiles);

// The profile behind the renewal page's n-th listed name (0 first): the n-th profile not for issue;
// null when the list has no such entry.
const ws::CertificationProfileDetail* RenewalProfileAt(const std::vector<ws::CertificationProfileDetail>& profiles,
                                                       int position);

// A profile found by its id: the CA whose list shows it and its position in that list (0 first).
struct ProfileMatch {
  std::size_t caIndex = 0;
  std::size_t position = 0;
};

// The prepared request's profile by id over every CA in order: the first listed entry with the id in a
// CA's group, and the last CA that lists one wins.
std::optional<ProfileMatch> FindListedProfile(const ws::CertificationProfilesAndCAs& cas, int customerType,
                                              int profileId, ListedProfiles listed);
