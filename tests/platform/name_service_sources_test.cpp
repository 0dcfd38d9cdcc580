#include "platform/name_service_sources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Sources = std::vector<std::string>;

struct Case {
  const char* name;
  const char* configuration;
  const char* database;
  Sources sources;
};

// Wherever the C library may read more sources for a database than the plain line says, more are read.
const Case kCases[] = {
    {"OneLine", "passwd: files\ngroup: files systemd\n", "group", {"files", "systemd"}},
    {"ActionsLeftOut", "passwd: files [NOTFOUND=return] ldap [ !UNAVAIL = return ]\n", "passwd", {"files", "ldap"}},
    {"ActionsBetweenWordsWithoutBlanks", "group: files[SUCCESS=merge]sss\n", "group", {"files", "sss"}},
    {"CommentsLeftOut", "# passwd: ldap\npasswd: files # ldap\n", "passwd", {"files"}},
    {"TabsAndNoBlankAfterTheColon", "passwd:\tfiles\t\tldap\r\n", "passwd", {"files", "ldap"}},
    {"TheNameInAnyCase", "PassWD: files ldap\n", "passwd", {"files", "ldap"}},
    {"EveryLineOfTheDatabase", "passwd: files\npasswd: ldap\n", "passwd", {"files", "ldap"}},
    {"AnIndentedLineGoesOnWithTheLineBefore", "passwd: files\n    ldap\ngroup: files\n  nis\n", "passwd",
     {"files", "ldap"}},
    {"AnIndentedLineAfterAnotherDatabaseIsNotIts", "group: files\n  ldap\npasswd: files\n", "passwd", {"files"}},
    {"AnotherDatabaseWhoseNameBeginsTheSame", "passwd2: ldap\npasswd: files\n", "passwd", {"files"}},
    {"NotNamed", "hosts: files dns\n", "passwd", {}},
    {"NamedWithoutSources", "passwd:\n", "passwd", {}},
    {"WithoutALineEndAtTheEnd", "group: files ldap", "group", {"files", "ldap"}},
    {"ALineWithoutAColonIsNoEntry", "passwd files ldap\npasswd: files\n", "passwd", {"files"}},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class NameServiceSourcesTest : public ::testing::TestWithParam<Case> {};

TEST_P(NameServiceSourcesTest, ReadsTheSourcesOfTheDatabase) {
  const Case& c = GetParam();
  EXPECT_EQ(NameServiceSources(c.configuration, c.database), c.sources);
}

INSTANTIATE_TEST_SUITE_P(Configurations, NameServiceSourcesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
