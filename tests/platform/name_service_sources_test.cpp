#include "platform/name_service_sources.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct Case {
  const char* name;
  const char* configuration;
  const char* why;  // a part of why not local files alone; null when they are
};

constexpr const char* kUnclear = "has a line that the C library may not read as it is written";

// Read as the C library reads nsswitch.conf (checked against it: the modules it tries to load for an
// account it does not find), and where its reading is unclear, refused.
const Case kCases[] = {
    {"LocalFilesAlone", "passwd: files\ngroup: files\nhosts: files dns\n", nullptr},
    {"ActionsLeftOut", "passwd: files [NOTFOUND=return]\ngroup: files [ !UNAVAIL = return ]\n", nullptr},
    {"ActionsInAnyCaseWithSeveralCriteria", "passwd: files [notfound=Return TRYAGAIN=continue]\ngroup: files\n",
     nullptr},
    {"ASourceAfterAnAction", "passwd: files [NOTFOUND=return] ldap\ngroup: files\n", "names \"files ldap\" for passwd"},
    {"ASourceAfterAnActionWithoutBlanks", "passwd: files\ngroup: files[SUCCESS=merge]sss\n",
     "names \"files sss\" for group"},
    {"WholeLineComments", "# passwd: ldap\n  # group: ldap\npasswd: files\ngroup: files\n", nullptr},
    // The C library tries to load a module "#", then "ldap".
    {"AHashAfterTheNameIsASource", "passwd: files # ldap\ngroup: files\n", "names \"files # ldap\" for passwd"},
    {"TabsLineEndsOfTwoCharactersAndNoBlankAfterTheColon", "passwd:\tfiles\t\r\ngroup:files\r\n", nullptr},
    {"BlanksAndColonsAfterTheName", "passwd ::: files\ngroup: : files\n", nullptr},
    {"ALineNeedsNoColon", "passwd files\ngroup files\n", nullptr},
    // The C library takes the later line.
    {"ALaterLineWithoutAColon", "passwd: files\ngroup: files\npasswd ldap\n", "names \"ldap\" for passwd"},
    {"EveryLineOfTheDatabaseCounts", "passwd: ldap\npasswd: files\ngroup: files\n", "names \"ldap\" for passwd"},
    {"TheNameInAnyCase", "PassWD: ldap\npasswd: files\ngroup: files\n", "names \"ldap\" for passwd"},
    // The C library reads an indented line as a line of its own, not as more of the one before it.
    {"AnIndentedLineIsALineOfItsOwn", "passwd: files\n    ldap\ngroup: files\n", nullptr},
    {"AnIndentedLineNamingTheDatabase", "passwd: files\ngroup: files\n  group: sss\n", "names \"sss\" for group"},
    {"AnotherDatabaseWhoseNameBeginsTheSame", "passwd2: ldap\npasswd_compat: nis\npasswd: files\ngroup: files\n",
     nullptr},
    {"TheSupplementaryGroupsFromADirectory", "passwd: files\ngroup: files\ninitgroups: files ldap\n",
     "names \"files ldap\" for initgroups"},
    {"TheAccountsNotNamed", "group: files\n", "names no source for passwd"},
    {"TheGroupsNamedWithoutSources", "passwd: files\ngroup:\n", "names no source for group"},
    {"ANameAlone", "passwd: files\ngroup\n", "names no source for group"},
    {"ALaterLineWithoutSources", "passwd: files\ngroup: files\npasswd:\n", "names no source for passwd"},
    {"WithoutALineEndAtTheEnd", "passwd: files\ngroup: files ldap", "names \"files ldap\" for group"},
    // The C library then reads none of the file.
    {"AnActionTheCLibraryDoesNotKnow", "passwd: files [NOTFOUND=skip]\ngroup: files\n", kUnclear},
    {"AStatusTheCLibraryDoesNotKnow", "passwd: files\ngroup: files [MISSING=return]\n", kUnclear},
    {"ABlankAfterTheNegation", "passwd: files [! UNAVAIL=return]\ngroup: files\n", kUnclear},
    {"AnActionBlockNotClosed", "passwd: files [NOTFOUND=return\ngroup: files\n", kUnclear},
    {"AnUnreadableLineOfAnotherDatabase", "hosts: files [NOTFOUND=skip] dns\npasswd: files\ngroup: files\n",
     kUnclear},
    // The C library stops reading the list there, so later sources are left out.
    {"ASecondActionBlock", "passwd: files [NOTFOUND=return] [UNAVAIL=return] ldap\ngroup: files\n", kUnclear},
    {"AnActionBlockBeforeAnySource", "passwd: files\ngroup: [NOTFOUND=return] files\n", kUnclear},
    // A blank in some locales: the C library might read "passwd" there.
    {"ANonASCIIByteBeforeAName", "passwd: files\ngroup: files\n\xC2\xA0passwd: ldap\n", "(line 3)"},
    {"ANonASCIIByteInAComment", "# \xC3\xA9t\xC3\xA9\npasswd: files\ngroup: files\n", nullptr},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class NameServiceSourcesTest : public ::testing::TestWithParam<Case> {};

TEST_P(NameServiceSourcesTest, TakesLocalFilesAloneOnlyWhereTheCLibraryReadsNoOtherSource) {
  const Case& c = GetParam();
  const std::optional<std::string> why = WhyNotLocalFilesAlone(c.configuration);
  if (c.why == nullptr) {
    EXPECT_EQ(why, std::nullopt);
  } else {
    ASSERT_TRUE(why.has_value()) << "taken as local files alone";
    EXPECT_NE(why->find(c.why), std::string::npos) << *why;
  }
}

INSTANTIATE_TEST_SUITE_P(Configurations, NameServiceSourcesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
