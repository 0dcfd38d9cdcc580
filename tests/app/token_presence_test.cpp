// Tokens arriving and leaving: the accepted token read and its tree built, the no-token state with
// the open popups cancelled (also with a dialog or a message box above them), and several tokens.
#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <functional>

#include "core/lang_text.h"
#include "platform/text_convert.h"
#include "tests/app/main_window_fixture.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/window_capture.h"
#include "ui/dir_tree_ctrl.h"
#include "ui/message_box.h"
#include "ui/worker_threads.h"

using gui_test::ModalAnswerer;
using gui_test::PumpUntil;

namespace {

class TokenPresenceTest : public MainWindowTest {
 protected:
  // Returns true only once the state holds and the running-worker count is back to one. The worker
  // check keeps a test from moving on while the last read is still running.
  bool WaitFor(const std::function<bool()>& state) {
    return PumpUntil([&] { return state() && ui::RunningWorkerCount() == 1; });
  }
  // The no-token state: the flags are cleared, the tree is disabled, the About page is shown and
  // no token page is visible. m_nTokenState is still 3, the same value a finished token read is
  // waited for.
  void ExpectNoTokenState() {
    EXPECT_FALSE(dlg->m_bTokenPresent);
    EXPECT_TRUE(g_activeSlotName.empty());
    EXPECT_FALSE(dlg->m_tree->IsEnabled());
    EXPECT_EQ(dlg->m_bLoggedIn, 0);
    EXPECT_EQ(dlg->m_bNoCertificate, 1);
    EXPECT_EQ(dlg->m_nTokenState, 3);
    EXPECT_EQ(SelectedText(), Text(L"5="));
    EXPECT_TRUE(dlg->m_about.GetWindow()->IsShown());
    for (CDialog* page : {static_cast<CDialog*>(&dlg->m_pinCode), static_cast<CDialog*>(&dlg->m_certificates),
                          static_cast<CDialog*>(&dlg->m_update), static_cast<CDialog*>(&dlg->m_resetPin),
                          static_cast<CDialog*>(&dlg->m_tokenInfo), static_cast<CDialog*>(&dlg->m_changeTokenName)}) {
      // A page whose window was never created passes this check. On failure the template id names
      // the page.
      EXPECT_FALSE(page->IsWindow() && page->GetWindow()->IsShown()) << page->GetTemplateId();
    }
    EXPECT_FALSE(dlg->m_certificates.m_bLoggedIn);
  }
};

// The tree build is counted through its selection of the web panel item. The read is checked
// through the fields and the log lines it leaves.
TEST_F(TokenPresenceTest, AnInsertedTokenIsReadAndItsTreeBuiltOnce) {
  const tokenbed::Token token = world.bed.CreateToken({.label = "ZEL Demo Token", .inserted = false});
  world.bed.AddKeyPair(token, {.subject = {{"C", "VN"}, {"O", "ZEL Demo"}, {"CN", "Nguyen Van An"}},
                               .containerName = "zel-demo-key"});
  Open();
  int treeBuilds = 0;
  // Skip lets the window's own selection handler still run after counting.
  dlg->m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [&](wxTreeEvent& event) {
    if (dlg->m_tree->GetSelection() == dlg->m_hWebPanelItem) ++treeBuilds;
    event.Skip();
  });

  world.bed.Insert(token.serial);
  ASSERT_TRUE(WaitForToken());
  // A second build of the tree after the same insertion would make this 2.
  EXPECT_EQ(treeBuilds, 1);
  EXPECT_EQ(dlg->m_strTokenSerial, Utf8ToWide(token.serial));
  EXPECT_EQ(dlg->m_certNames, std::vector<std::wstring>{L"Nguyen Van An"});
  EXPECT_EQ(dlg->m_certContainers, std::vector<std::wstring>{L"zel-demo-key"});
  EXPECT_EQ(dlg->m_bNoCertificate, 0);
  EXPECT_TRUE(dlg->m_tree->IsEnabled());
  EXPECT_FALSE(g_activeSlotName.empty());
  EXPECT_EQ(dlg->m_presentSlots.size(), 1u);
  EXPECT_TRUE(FindItem(Text(L"40=")).IsOk());
  EXPECT_FALSE(FindItem(Text(L"239=")).IsOk());
  // Each log line must appear exactly once, so the token is read only one time.
  EXPECT_EQ(world.LogCount("SlotName: " + g_activeSlotName), 1);
  EXPECT_EQ(world.LogCount("TokenLabel: ZEL Demo Token"), 1);
  EXPECT_EQ(world.LogCount("SerialNumber: " + token.serial), 1);
  gui_test::PumpEvents(std::chrono::seconds(3));  // the news line scrolls in
  gui_test::SaveScreenshot(dlg->GetWindow(), "main_window_token");
  Select(L"1=");
  // Selecting the info entry fills control 1248 of the info page with the accepted serial.
  ASSERT_TRUE(PumpUntil([&] { return dlg->m_tokenInfo.GetDlgItemText(1248) == Utf8ToWide(token.serial); }));
  gui_test::SaveScreenshot(dlg->GetWindow(), "main_window_token_info");
}

TEST_F(TokenPresenceTest, ATokenWhoseInformationCannotBeReadIsShownButNotSynchronised) {
  const tokenbed::Token token = world.bed.CreateToken({.inserted = false});
  Open();
  // The slot's own look at the token passes; the reading of the accepted token fails.
  world.bed.InjectFailure({.call = "C_GetTokenInfo", .code = CKR_DEVICE_ERROR, .after = 1});
  world.bed.Insert(token.serial);
  // The token still reaches state 3 and counts as present, although its serial was never read.
  ASSERT_TRUE(WaitFor([this] { return dlg->m_bTokenPresent && dlg->m_nTokenState == 3; }));
  EXPECT_TRUE(dlg->m_strTokenSerial.empty());
  EXPECT_EQ(world.LogCount("The token is not synchronised"), 1);
  EXPECT_TRUE(FindItem(Text(L"239=")).IsOk());
}

// A certificate read that fails is said so, never shown as a token without certificates to build on.
TEST_F(TokenPresenceTest, ATokenWhoseCertificatesCannotAllBeReadSaysSoAndIsNotSynchronised) {
  const tokenbed::Token token = world.bed.CreateToken({.inserted = false});
  world.bed.AddKeyPair(token, {.containerName = "c1", .keyBits = 1024});
  Open();
  // Without an .after, the failure hits the first C_FindObjectsInit call.
  world.bed.InjectFailure({.call = "C_FindObjectsInit", .code = CKR_DEVICE_ERROR});
  // The answerer is set before the insertion so that the message box raised during the read gets
  // IDOK instead of blocking the pump.
  ModalAnswerer answerer;
  answerer.Answer(IDOK);
  world.bed.Insert(token.serial);
  ASSERT_TRUE(WaitFor([&] { return !answerer.Seen().empty() && dlg->m_nTokenState == 3; }))
      << "no message about the unread certificates";
  EXPECT_EQ(answerer.Seen().at(0).text, Text(L"50="));
  EXPECT_EQ(world.LogCount("The token is not synchronised"), 1);
  EXPECT_EQ(world.LogCount("C_FindObjectsInit failed. rv= 0x00000030"), 1);
}

// What is open when the token goes: each way ends with every window above the main window gone.
struct OpenPopupCase {
  // Shown by SCOPED_TRACE, so a failure names the case.
  const char* name;
  // Runs the popup; the answerer's last action (in the innermost window) pulls the token.
  std::function<int(CKeywardDlg&, ModalAnswerer&, const std::function<int(wxDialog&)>& pullToken)> run;
};

// Each case returns the code its outermost modal window ended with, and the test expects IDCANCEL.
// The nested cases also check the inner window's own code.
const OpenPopupCase kOpenPopups[] = {
    {"a popup", [](CKeywardDlg& dlg, ModalAnswerer& answerer, const auto& pull) {
       // ShowReqUnlock's result is not used here, so the case returns IDCANCEL itself.
       answerer.Then(pull);
       dlg.ShowReqUnlock();
       return IDCANCEL;
     }},
    {"a popup with its own prompt open", [](CKeywardDlg& dlg, ModalAnswerer& answerer, const auto& pull) {
       int promptCode = 0;
       // The answerer's handlers run in queue order, one per modal window. This first one opens
       // the prompt from inside the page's modal loop, so the pull queued next runs in the prompt.
       answerer.Then([&](wxDialog&) {
         promptCode = dlg.m_certDelete.m_codePrompt.DoModal();
         return gui_test::kLeaveAsEnded;
       });
       answerer.Then(pull);
       dlg.m_certDelete.m_strWsUrl = dlg.m_strWsUrl;  // the page asks the service for the contacts at once
       const int code = dlg.m_certDelete.DoModal();
       EXPECT_EQ(promptCode, IDCANCEL);
       return code;
     }},
    {"a popup with a message box open", [](CKeywardDlg& dlg, ModalAnswerer& answerer, const auto& pull) {
       int boxCode = 0;
       answerer.Then([&](wxDialog&) {
         // The box is opened while the page's modal loop runs, which makes it the innermost window
         // for the pull.
         boxCode = ui::MessageBox(nullptr, L"a page's question", L"", MB_YESNO);
         return gui_test::kLeaveAsEnded;
       });
       answerer.Then(pull);
       dlg.m_cusInfo.m_strWsUrl = dlg.m_strWsUrl;  // the page asks the service for its records at once
       const int code = dlg.m_cusInfo.DoModal();
       EXPECT_EQ(boxCode, IDCANCEL);
       return code;
     }},
    {"the PIN prompt", [](CKeywardDlg& dlg, ModalAnswerer& answerer, const auto& pull) {
       // The prompt has nothing above it, so the pull runs in the prompt itself.
       answerer.Then(pull);
       return dlg.m_password.DoModal();
     }},
};

// One token is reinserted for each case, so every case starts from an accepted token.
TEST_F(TokenPresenceTest, ARemovalReturnsToTheNoTokenStateAndCancelsWhatIsOpen) {
  const tokenbed::Token token = world.bed.CreateToken({.inserted = false});
  world.bed.AddKeyPair(token);
  Open();
  for (const OpenPopupCase& c : kOpenPopups) {
    SCOPED_TRACE(c.name);
    world.bed.Insert(token.serial);
    ASSERT_TRUE(WaitForToken());
    // The login flags are set by hand so that ExpectNoTokenState can show the removal cleared
    // them.
    dlg->m_bLoggedIn = 1;
    dlg->m_certificates.m_bLoggedIn = true;
    // The removal happens inside the innermost modal, and the pump waits for the presence flag to
    // drop there. Every window above the main window must therefore be ended by the removal
    // itself.
    const auto pull = [&](wxDialog&) {
      world.bed.Remove(token.serial);
      EXPECT_TRUE(PumpUntil([&] { return !dlg->m_bTokenPresent; }));
      return gui_test::kLeaveAsEnded;
    };
    ModalAnswerer answerer;
    EXPECT_EQ(c.run(*dlg, answerer, pull), IDCANCEL);
    // Zero pending means each queued handler ran, so no window the case expected was skipped.
    EXPECT_EQ(answerer.Pending(), 0u);
    ASSERT_TRUE(WaitForNoToken());
    ExpectNoTokenState();
    EXPECT_EQ(dlg->m_strTokenSerial, Utf8ToWide(token.serial));  // kept until the next token
    // None of the four popups may keep a window after the removal, whichever case opened it.
    for (CDialog* popup : {static_cast<CDialog*>(&dlg->m_reqUnlock), static_cast<CDialog*>(&dlg->m_certDelete),
                           static_cast<CDialog*>(&dlg->m_cusInfo), static_cast<CDialog*>(&dlg->m_password)}) {
      EXPECT_FALSE(popup->IsWindow()) << popup->GetTemplateId();
    }
  }
}

TEST_F(TokenPresenceTest, SeveralTokensKeepTheFirstAcceptedOne) {
  const tokenbed::Token a = world.bed.CreateToken({.label = "Token A", .inserted = false});
  const tokenbed::Token b = world.bed.CreateToken({.label = "Token B", .inserted = false});
  Open();
  // A null token means no token is accepted while the given number of slots is still present.
  // Otherwise the given token must be accepted, in state 3, with that slot count.
  const auto accepted = [&](const tokenbed::Token* token, std::size_t slots) {
    return WaitFor([&] {
      if (dlg->m_presentSlots.size() != slots) return false;
      if (!token) return !dlg->m_bTokenPresent;
      return dlg->m_bTokenPresent && dlg->m_nTokenState == 3 && dlg->m_strTokenSerial == Utf8ToWide(token->serial);
    });
  };
  world.bed.Insert(a.serial);
  ASSERT_TRUE(accepted(&a, 1));
  world.bed.Insert(b.serial);
  // The second slot is counted, but the accepted serial stays a's.
  ASSERT_TRUE(accepted(&a, 2));
  EXPECT_EQ(world.LogCount("SerialNumber: " + b.serial), 1);  // recorded, not accepted
  world.bed.Remove(b.serial);
  ASSERT_TRUE(accepted(&a, 1));
  world.bed.Remove(a.serial);
  // With both tokens gone, the no-token state is complete.
  ASSERT_TRUE(accepted(nullptr, 0));
  ExpectNoTokenState();

  // The first one recorded leaving ends the token state, although another is still in.
  world.bed.Insert(a.serial);
  ASSERT_TRUE(accepted(&a, 1));
  world.bed.Insert(b.serial);
  ASSERT_TRUE(accepted(&a, 2));
  world.bed.Remove(a.serial);
  // a is gone and b's slot is still present, yet no token is accepted.
  ASSERT_TRUE(accepted(nullptr, 1));
  world.bed.Remove(b.serial);
  ASSERT_TRUE(accepted(nullptr, 0));
  world.bed.Insert(b.serial);
  // b is accepted only after a fresh insertion into an empty bed.
  ASSERT_TRUE(accepted(&b, 1));
}

TEST_F(TokenPresenceTest, TwoTokensArrivingAtOnceAreTakenOneAfterTheOther) {
  const tokenbed::Token a = world.bed.CreateToken({.label = "Token A", .inserted = false});
  const tokenbed::Token b = world.bed.CreateToken({.label = "Token B", .inserted = false});
  Open();
  world.bed.Insert(a.serial);
  world.bed.Insert(b.serial);
  // Both insertions happen before any pumping, so both slots are handled in the same wait.
  ASSERT_TRUE(WaitFor([&] { return dlg->m_presentSlots.size() == 2 && dlg->m_nTokenState == 3; }));
  EXPECT_TRUE(dlg->m_bTokenPresent);
  // Each slot is logged once, so the total is 2.
  EXPECT_EQ(world.LogCount("SlotName: "), 2);
  const std::string serial = WideToUtf8(dlg->m_strTokenSerial);
  // Either token may be taken first. The check only requires that one of the two is the accepted
  // one.
  EXPECT_TRUE(serial == a.serial || serial == b.serial) << serial;
}

}  // namespace
