/*
 * Checks WriteMendCommand, which turns a list of places into a shell command that removes group
 * and other write permission. Places inside a build folder get chmod -R and the others a plain
 * chmod. Each path becomes one shell word, single-quoted when it holds anything the shell would
 * split or expand.
 */
#include "platform/write_mend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  std::vector<fs::path> places;
  const char* command;
};

// These are the build folders the places are checked against. The keyward2 case shows that a
// shared name prefix alone does not count as being inside one.
const std::vector<fs::path> kBuildFolders = {"/home/an/keyward", "/srv/builds/keyward"};

// In the mixed case the recursive paths come first, in their given order, joined by && to the
// plain chmod. A quote inside a path closes the quoting, adds an escaped quote and reopens it, as
// in 'it'\''s'.
const Case kCases[] = {
    {"TheCheckout", {"/home/an/keyward"}, "chmod -R go-w /home/an/keyward"},
    {"AFolderOfTheCheckout", {"/home/an/keyward/res"}, "chmod -R go-w /home/an/keyward/res"},
    {"ABuildFolderElsewhere", {"/srv/builds/keyward/ui"}, "chmod -R go-w /srv/builds/keyward/ui"},
    {"AFolderAboveTheCheckout", {"/home/an"}, "chmod go-w /home/an"},
    {"AFolderBesideTheCheckoutWhoseNameBeginsTheSame", {"/home/an/keyward2"}, "chmod go-w /home/an/keyward2"},
    {"OneOfTheBuildAndOneAbove", {"/home", "/srv/builds/keyward", "/home/an/keyward/build"},
     "chmod -R go-w /srv/builds/keyward /home/an/keyward/build && chmod go-w /home"},
    {"ABlank", {"/home/an/keyward/my build"}, "chmod -R go-w '/home/an/keyward/my build'"},
    {"AQuote", {"/home/an/it's"}, "chmod go-w '/home/an/it'\\''s'"},
    {"AWordTheShellWouldExpand", {"/home/an/$HOME*"}, "chmod go-w '/home/an/$HOME*'"},
    {"ALetterOutsideASCII", {"/home/an/t\xC3\xA0i"}, "chmod go-w '/home/an/t\xC3\xA0i'"},
};

// Lets gtest print the case by its name rather than by its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class WriteMendTest : public ::testing::TestWithParam<Case> {};

TEST_P(WriteMendTest, RecursiveOnlyForThePlacesOfTheBuildEachPathOneShellWord) {
  EXPECT_EQ(WriteMendCommand(GetParam().places, kBuildFolders), GetParam().command);
}

// The name field becomes the test's name, so each name must be unique and usable as a gtest name.
INSTANTIATE_TEST_SUITE_P(Places, WriteMendTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
