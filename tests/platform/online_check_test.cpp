/*
 * Checks that ForceOnline "1" or "0" forces IsOnline's answer, while any other value leaves the
 * answer detected without the setting.
 */
#include "platform/online_check.h"

#include <gtest/gtest.h>

#include "tests/support/test_settings.h"

namespace {

TEST(OnlineCheckTest, SettingForcesTheAnswerElseTheInterfacesDecide) {
  testing_support::TestEnvironment environment;
  // Taken before the setting exists, as the baseline for the last check.
  const bool detected = IsOnline();
  environment.Set("ForceOnline", "1");
  EXPECT_TRUE(IsOnline());
  environment.Set("ForceOnline", "0");
  EXPECT_FALSE(IsOnline());
  environment.Set("ForceOnline", "yes");  // neither value: detected as without the setting
  EXPECT_EQ(IsOnline(), detected);
}

}  // namespace
