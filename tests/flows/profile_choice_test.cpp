#include <gtest/gtest.h>

#include "core/service_enums.h"
#include "flows/profile_choice.h"

namespace {

ws::CertificationProfileDetail Profile(std::optional<int> id, std::optional<std::wstring> name, bool forIssue) {
  return {id, std::move(name), forIssue};
}

ws::CertificationProfiles Ca(std::wstring caName, std::vector<ws::CertificationProfileDetail> personal) {
  ws::CertificationProfiles ca;
  ca.caName = std::move(caName);
  ca.personalProfile = ws::ProfileGroup{std::move(personal)};
  return ca;
}

TEST(ProfileChoiceTest, ListsNamesEnabledForIssueOrAllSkippingAbsentNames) {
  const ws::CertificationProfiles ca =
      Ca(L"CA1", {Profile(1, L"P1", false), Profile(2, L"P2", true), Profile(3, std::nullopt, true), Profile(4, L"P4", true)});
  EXPECT_EQ(ListedProfileNames(ProfileGroupOf(ca, PERSONAL), ListedProfiles::ForIssue),
            (std::vector<std::wstring>{L"P2", L"P4"}));
  EXPECT_EQ(ListedProfileNames(ProfileGroupOf(ca, PERSONAL), ListedProfiles::All),
            (std::vector<std::wstring>{L"P1", L"P2", L"P4"}));
  EXPECT_EQ(ProfileGroupOf(ca, ENTERPRISE), nullptr);
  EXPECT_EQ(ProfileGroupOf(ca, 3), nullptr);
  EXPECT_TRUE(ListedProfileNames(nullptr, ListedProfiles::All).empty());
}

TEST(ProfileChoiceTest, FindsByIdCountingOnlyListedProfilesAndTheLastCaWins) {
  ws::CertificationProfilesAndCAs cas;
  cas.certificationProfiles = {
      Ca(L"CA1", {Profile(1, L"P1", false), Profile(7, L"P7", true)}),
      ws::CertificationProfiles{},  // no personal group
      Ca(L"CA3", {Profile(2, L"P2", true), Profile(std::nullopt, L"no id", true), Profile(1, L"P1", false),
                  Profile(7, L"P7", true)}),
  };
  const auto forIssue = FindListedProfile(cas, PERSONAL, 7, ListedProfiles::ForIssue);
  ASSERT_TRUE(forIssue);
  EXPECT_EQ(forIssue->caIndex, 2u);
  EXPECT_EQ(forIssue->position, 2u);

  EXPECT_FALSE(FindListedProfile(cas, PERSONAL, 1, ListedProfiles::ForIssue));
  const auto any = FindListedProfile(cas, PERSONAL, 1, ListedProfiles::All);
  ASSERT_TRUE(any);
  EXPECT_EQ(any->caIndex, 2u);
  EXPECT_EQ(any->position, 2u);
  cas.certificationProfiles[2].personalProfile->profiles.push_back(Profile(7, L"P7 again", true));
  const auto first = FindListedProfile(cas, PERSONAL, 7, ListedProfiles::All);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->position, 3u);
  EXPECT_FALSE(FindListedProfile(cas, ENTERPRISE, 7, ListedProfiles::All));
}

// The renewal lists the profiles not for issue, keeping a place for one without name, so that its
// n-th entry is the n-th such profile whatever stands between.
TEST(ProfileChoiceTest, RenewalListsTheProfilesNotForIssueKeepingTheirPlaces) {
  EXPECT_EQ(RenewalProfileNames({Profile(1, L"New", true), Profile(2, L"Renew 1", false), Profile(3, L"New 2", true),
                                 Profile(4, std::nullopt, false), Profile(5, L"Renew 3", false)}),
            (std::vector<std::wstring>{L"Renew 1", L"", L"Renew 3"}));
  EXPECT_TRUE(RenewalProfileNames({Profile(1, L"New", true)}).empty());
}

// The n-th listed name stands for the n-th profile not for issue, never for the n-th of the group.
TEST(ProfileChoiceTest, ARenewalEntryNamesTheProfileAtItsPlaceAmongThoseNotForIssue) {
  const std::vector<ws::CertificationProfileDetail> profiles = {Profile(1, L"New", true), Profile(2, L"Renew 1", false),
                                                                Profile(3, L"New 2", true), Profile(4, L"Renew 2", false)};
  const struct {
    int position;
    std::optional<int> id;
  } cases[] = {{0, 2}, {1, 4}, {2, std::nullopt}, {-1, std::nullopt}};
  for (const auto& c : cases) {
    const ws::CertificationProfileDetail* profile = RenewalProfileAt(profiles, c.position);
    EXPECT_EQ(profile ? profile->certificationProfileId : std::nullopt, c.id) << c.position;
  }
}

}  // namespace
