#include <gtest/gtest.h>

#include "testbed/token/common/control_file.h"

namespace {

using tokenbed::ControlState;
using tokenbed::InjectedFailure;
using tokenbed::ParseControl;

// The demo writes the control file by hand, so its reading must be forgiving and its writing stable.
TEST(ControlFileTest, LaterLinesWinAndUnreadableLinesAreIgnored) {
  const ControlState state = ParseControl(
      "# comment\n"
      "remove AAAA\n"
      "insert BBBB\n"
      "insert AAAA\n"
      "bogus line\n"
      "fail C_Login 0xA0\n"
      "fail C_Sign 48 after=2 times=always perform\n"
      "fail C_Sign nonsense\n"
      "fail C_Verify 0x5 times=0\n"
      "insert\n");
  ASSERT_EQ(state.presence.size(), 2u);
  EXPECT_EQ(state.presence[0].serial, "BBBB");
  EXPECT_EQ(state.presence[1].serial, "AAAA");
  EXPECT_TRUE(state.IsInserted("AAAA"));
  EXPECT_TRUE(state.IsInserted("never named"));
  EXPECT_EQ(state.failures, (std::vector<InjectedFailure>{
                                {.call = "C_Login", .code = 0xA0},
                                {.call = "C_Sign", .code = 48, .after = 2, .times = 0, .perform = true}}));

  const ControlState again = ParseControl(tokenbed::FormatControl(state));
  EXPECT_EQ(again.failures, state.failures);
  EXPECT_EQ(again.presence.size(), 2u);
  EXPECT_EQ(again.presence[1].serial, "AAAA");
}

}  // namespace
