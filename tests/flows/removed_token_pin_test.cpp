// PIN checks on the session of a token that was pulled out and put back: the call never reaches the
// token, so the holder is told the token was removed, never that the PIN is wrong, and no try is
// counted; a fresh session then takes the right PIN.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "flows/flow_host.h"
#include "flows/pin_change.h"
#include "flows/so_pin_reset.h"
#include "core/lang_text.h"
#include "platform/text_convert.h"
#include "tests/token/token_layer_test.h"
#include "token/p11_session.h"
#include "token/pin_gate.h"

namespace {

// The messages a flow showed.
class RecordingFlowHost : public FlowHost {
 public:
  void ShowError(const std::wstring& text) override { shown.push_back(text); }
  void ShowInformation(const std::wstring& text) override { shown.push_back(text); }
  void ShowNotice(const std::wstring& html) override { shown.push_back(html); }
  void SessionLoggedOut() override {}

  std::vector<std::wstring> shown;
};

class RemovedTokenPinTest : public TokenLayerTest {
 protected:
  void SetUp() override {
    token = bed.CreateToken();
    LoadAndOpenSession();
  }
  // The token out, seen out by the module (as the slot watcher's wait sees it), and back in: the session
  // opened before went with it.
  void PullOutAndPutBack() const {
    bed.Remove(token.serial);
    CK_TOKEN_INFO info{};
    EXPECT_EQ(P11GetTokenInfo(&info), 0);
    bed.Insert(token.serial);
  }

  tokenbed::Token token;
};

TEST_F(RemovedTokenPinTest, APinCheckOnTheLostSessionSaysTheTokenWasRemovedAndCountsNoTry) {
  const std::wstring right = Utf8ToWide(token.userPin);
  const std::wstring wrong = L"00000000";
  const struct {
    const char* name;
    std::function<bool()> saysRemoved;
  } cases[] = {
      {"PIN gate, right PIN",
       [&] { return CheckPinAndLogIn(right).outcome == PinGateResult::Outcome::kTokenRemoved; }},
      {"PIN gate, wrong PIN",
       [&] { return CheckPinAndLogIn(wrong).outcome == PinGateResult::Outcome::kTokenRemoved; }},
      {"PIN change, right PIN",
       [&] {
         return ChangeUserPinChecked(right, L"13572468", L"13572468").outcome ==
                PinChangeResult::Outcome::kTokenRemoved;
       }},
      {"PIN change, wrong PIN",
       [&] {
         return ChangeUserPinChecked(wrong, L"13572468", L"13572468").outcome ==
                PinChangeResult::Outcome::kTokenRemoved;
       }},
      {"user PIN set with the service's SO PIN",
       [&] {
         RecordingFlowHost host;
         const SoPinOutcome outcome = RunSoPinOperation(host, SoPinOperation::ResetUserPin,
                                                        SecretText(Utf8ToWide(token.soPin)), SecretText(L"13572468"));
         return outcome == SoPinOutcome::Refused && host.shown == std::vector<std::wstring>{LangText(L"833=")};
       }},
  };
  PullOutAndPutBack();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.saysRemoved());
    const tokenbed::PinCounters tries = bed.PinTries(token.serial);
    EXPECT_EQ(tries.user.triesLeft, tries.user.maxTries);
    EXPECT_EQ(tries.so.triesLeft, tries.so.maxTries);
  }

  ASSERT_EQ(P11OpenSession(), 0);
  EXPECT_EQ(CheckPinAndLogIn(right).outcome, PinGateResult::Outcome::kPassed);
}

}  // namespace
