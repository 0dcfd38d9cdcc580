// What a token's removal leaves of the pages it showed: no message standing over a page that has gone,
// and nothing the holder typed for the token that went.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/weakref.h>

#include "core/lang_text.h"
#include "tests/app/main_window_fixture.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/modal_answerer.h"
#include "ui/win_types.h"

using gui_test::kLeaveAsEnded;
using gui_test::ModalAnswerer;
using gui_test::PumpUntil;

namespace {

class RemovedTokenPagesTest : public MainWindowTest {
 protected:
  void OpenWithToken() {
    token = world.bed.CreateToken();
    Open();
    ASSERT_TRUE(WaitForToken());
  }

  tokenbed::Token token;
};

// The challenge's message is open when the token is taken out: it closes with its page.
TEST_F(RemovedTokenPagesTest, TheChallengesMessageClosesWithItsPage) {
  OpenWithToken();
  Select(L"26=");
  bool closedByRemoval = false;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& box) {
    const wxWeakRef<wxDialog> message(&box);
    world.bed.Remove(token.serial);
    closedByRemoval = PumpUntil([&] { return !message || !message->IsModal(); });
    EXPECT_FALSE(dlg->m_resetPin.GetWindow()->IsShown());
    return closedByRemoval ? kLeaveAsEnded : IDOK;
  });
  dlg->m_resetPin.SendCommand(163);
  ASSERT_EQ(answerer.Seen().size(), 1u);
  EXPECT_EQ(answerer.Seen()[0].text.rfind(Text(L"172="), 0), 0u);
  EXPECT_TRUE(closedByRemoval) << "the message stayed over a page that had gone";
  ASSERT_TRUE(WaitForNoToken());
}

// Text typed into a page for the token that went is gone when a token comes again, on every page that
// takes typing.
TEST_F(RemovedTokenPagesTest, NothingTypedForATokenThatWentStays) {
  OpenWithToken();
  const struct {
    const wchar_t* item;
    CPageDialog* page;
    int edit;
  } typed[] = {
      {L"38=", &dlg->m_changeTokenName, 2134},
      {L"2=", &dlg->m_pinCode, 121},
      {L"26=", &dlg->m_resetPin, 172},
  };
  for (const auto& t : typed) {
    Select(t.item);
    t.page->SetDlgItemText(t.edit, L"Tên mới");
  }
  EXPECT_TRUE(dlg->m_resetPin.IsItemEnabled(164)) << "unlock follows its code";
  world.bed.Remove(token.serial);
  ASSERT_TRUE(WaitForNoToken());
  world.bed.Insert(token.serial);
  ASSERT_TRUE(WaitForToken());
  for (const auto& t : typed) {
    SCOPED_TRACE(testing::Message() << t.edit);
    Select(t.item);
    EXPECT_EQ(t.page->GetDlgItemText(t.edit), L"");
  }
  EXPECT_FALSE(dlg->m_resetPin.IsItemEnabled(164)) << "unlock follows its code";
}

}  // namespace
