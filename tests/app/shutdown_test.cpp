// Closing the main window: the timer stops, shutdown begins, the service calls in flight are cut off, the
// module is finalised (which ends the slot watcher's wait) and, once the workers are gone, the window and
// then the module go. Shutdown is one-way for a process: each test runs in a process of its own (as CTest
// runs them); run together, the later ones are skipped.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/evtloop.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/keyward_app.h"
#include "app/keyward_dlg.h"
#include "core/lang_text.h"
#include "platform/temp_folder.h"
#include "platform/text_convert.h"
#include "tests/app/app_world.h"
#include "testbed/service/certificate_desk.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/window_manager.h"
#include "tests/gui_support/wait_window.h"
#include "tests/support/silent_listener.h"
#include "tests/support/temp_dir.h"
#include "token/p11_globals.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"
#include "token/token_lock.h"
#include "ui/ui_bridge.h"
#include "ui/worker_threads.h"

namespace {

using gui_test::ModalAnswerer;
using gui_test::PumpUntil;

class ShutdownTest : public testing::Test {
 protected:
  void SetUp() override {
    if (ui::IsShuttingDown()) GTEST_SKIP() << "shutdown began in an earlier test of this process";
    token = world.bed.CreateToken();
  }
  // The window has its token and nothing but the watcher is running.
  bool Settled() {
    return PumpUntil([this] { return world.LogCount("SerialNumber: ") == 1 && ui::RunningWorkerCount() == 1; });
  }

  // The service's first answer queues a renewal of the token's certificate, whose sendCsr it holds.
  // Its sendCsr gets no answer until the service stops, and no time-out comes within the test either: only
  // the exit's cut-off can end the call.
  void QueueARenewalWhoseRequestStalls() {
    SetTimeoutsBeyondTheTest();
    // Certified by the service's CA, whose records list it: the serial alone names the certificate.
    const tokenbed::KeyPairOnToken holder =
        world.bed.AddKeyPair(token, {.subject = {{"CN", "Holder"}}, .certificateSerialHex = "0A1B2C",
                                     .containerName = "holder", .keyBits = 1024, .issuer = &world.service.ca()});
    world.service.SetDefault(ws::Operation::GetCertificateTypes,
                             testsvc::Answer::Accepted(testsvc::CertificateRecords({holder.certificate.get()})));
    ws::CertificateRequest renewal;
    renewal.type = L"RENEWAL";
    renewal.sessionId = L"S-1";
    renewal.subjectDn = L"CN=Holder, 0.9.2342.19200300.100.1.1=CMND:0123, ST=HN, C=VN";
    renewal.certType = L"PERSONAL";
    renewal.oldSerialNumber = L"0A1B2C";
    renewal.certificationProfileId = 5;
    renewal.keysize = 1024;
    ws::TokenWsResponse queued;
    queued.tokenInfo.emplace();
    queued.certificateRequests = {renewal};
    world.service.Enqueue(ws::Operation::GetTokenInfo, testsvc::Answer::Accepted(queued));
    world.service.SetDefault(ws::Operation::SendCsr, testsvc::Answer::Stall());
  }

  // The longest the settings take, beyond any test run.
  void SetTimeoutsBeyondTheTest() {
    for (const char* timeout : {"ConnectTimeoutSeconds", "SendTimeoutSeconds", "ReceiveTimeoutSeconds"}) {
      world.env.Set(timeout, "3600");
    }
  }

  // On the renewal's page: the user PIN, OK, and once its sendCsr has come the token taken out, which
  // closes the page while its run waits for the service.
  void ConfirmAndTakeTheTokenOut(wxDialog& page) {
    EXPECT_EQ(page.GetName(), "dialog175");
    {
      TokenLock lock;
      EXPECT_EQ(P11LoginUser(Utf8ToWide(token.userPin)), CKR_OK);
    }
    wxCommandEvent confirm(wxEVT_BUTTON, IDOK);
    confirm.SetEventObject(page.FindWindow(IDOK));
    page.FindWindow(IDOK)->GetEventHandler()->ProcessEvent(confirm);
    EXPECT_TRUE(PumpUntil([&] { return !world.service.requests(ws::Operation::SendCsr).empty(); }))
        << "the renewal's sendCsr did not come";
    world.bed.Remove(token.serial);
    EXPECT_TRUE(PumpUntil([&] { return !page.IsModal(); })) << "the token's removal did not close the page";
  }

  // The program ended in order: no worker outlived its window, and the module went after it.
  void ExpectAnOrderlyExit() {
    EXPECT_EQ(ui::RunningWorkerCount(), 0u) << "a worker outlived the window";
    EXPECT_EQ(world.LogCount("Workers still running at exit"), 0);
    EXPECT_EQ(world.LogCount("Successfully UnLoadPKCS11"), 1);
  }

  AppWorld world;
  tokenbed::Token token;
};

TEST_F(ShutdownTest, TheCloseBoxStopsTheTimerAndEndsTheWatchersWait) {
  ASSERT_EQ(P11LoadModule(), 1);
  CKeywardDlg dlg;
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& window) {
    EXPECT_TRUE(Settled());
    EXPECT_EQ(dlg.m_nTimer, CKeywardDlg::kTimerId);
    window.Close();
    return gui_test::kLeaveAsEnded;
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_nTimer, 0);
  EXPECT_FALSE(dlg.m_bRunSlotThread->load());
  EXPECT_TRUE(ui::IsShuttingDown());
  EXPECT_TRUE(ui::WaitForWorkers(gui_test::kConditionLimit));
  EXPECT_EQ(world.LogCount("break on C_Finalize call or rv= 0x"), 1);
}

TEST_F(ShutdownTest, EscapeLeavesTheSameWayAndTheModuleIsUnloadedAfterTheWindow) {
  // A deciphered language text left in the private folder (by a run that ended while loading it).
  const std::string leftCopy = GetPrivateTempPath() + "temp.lng";
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& window) {
    EXPECT_TRUE(Settled());
    testing_support::WriteFile(leftCopy, "deciphered text");
    EXPECT_TRUE(g_pkcs11Initialized);
    gui_test::PressKey(&window, WXK_ESCAPE);
    EXPECT_FALSE(window.IsModal());
    return window.IsModal() ? IDCANCEL : gui_test::kLeaveAsEnded;
  });
  std::unique_ptr<wxSingleInstanceChecker> checker;
  EXPECT_EQ(RunKeyward(checker), 0);
  EXPECT_EQ(answerer.Pending(), 0u);
  EXPECT_EQ(ui::RunningWorkerCount(), 0u);
  EXPECT_EQ(world.LogCount("break on C_Finalize call or rv= 0x"), 1);
  EXPECT_EQ(world.LogCount("Successfully UnLoadPKCS11"), 1);
  EXPECT_EQ(m_pFuncList, nullptr);
  EXPECT_FALSE(std::filesystem::exists(leftCopy));
}

// The holder leaves while a prepared renewal's sendCsr waits for a stalled service: the token's removal
// has closed the page, Cancel the wait window, and the close box the main window. The call is cut off,
// its worker ends, and only then do the window and the module go.
TEST_F(ShutdownTest, AnExitDuringARunCutsItsServiceCallOffAndEndsItsWorkerFirst) {
  QueueARenewalWhoseRequestStalls();

  using Clock = std::chrono::steady_clock;
  wxDialog* mainWindow = nullptr;
  wxEventLoopBase* mainLoop = nullptr;
  // Once the page's run has ended and the main window's loop is the innermost again: Cancel in the
  // wait window, then the close box.
  wxTimer leaving;
  Clock::time_point pageEnded;
  leaving.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    const bool waited = Clock::now() - pageEnded > gui_test::kConditionLimit;
    if (wxEventLoopBase::GetActive() != mainLoop && !waited) {
      leaving.StartOnce(20);
      return;
    }
    EXPECT_FALSE(waited) << "the page's modal run did not end";
    EXPECT_TRUE(PumpUntil([] { return gui_test::ShownWaitWindow() != nullptr; })) << "the run's wait window did not show";
    if (wxWindow* wait = gui_test::ShownWaitWindow()) wait->Close();
    EXPECT_TRUE(PumpUntil([] { return gui_test::ShownWaitWindow() == nullptr; })) << "Cancel did not close the wait window";
    EXPECT_GE(ui::RunningWorkerCount(), 2u) << "the renewal's worker has ended already";
    mainWindow->Close();
    EXPECT_TRUE(ui::IsShuttingDown()) << "the close box did not close the main window";
  });
  ModalAnswerer answerer;
  answerer
      .Then([&](wxDialog& window) {
        mainWindow = &window;
        mainLoop = wxEventLoopBase::GetActive();
        return gui_test::kLeaveAsEnded;
      })
      .Then([&](wxDialog& page) {
        ConfirmAndTakeTheTokenOut(page);
        pageEnded = Clock::now();
        leaving.StartOnce(20);
        return gui_test::kLeaveAsEnded;
      });
  std::unique_ptr<wxSingleInstanceChecker> checker;
  EXPECT_EQ(RunKeyward(checker), 0);

  EXPECT_EQ(answerer.Pending(), 0u);
  EXPECT_EQ(world.LogCount("Service calls cut off: 1"), 1);
  ExpectAnOrderlyExit();
}

// The holder leaves while the synchronisation's first call waits in its TLS handshake with a service
// that took the connection and never answers: the call is cut off there, its worker ends, and the
// program ends at once and well.
TEST_F(ShutdownTest, AnExitDuringAStalledHandshakeEndsAtOnce) {
  const testing_support::SilentListener listener(testing_support::SilentListener::Stage::Handshake);
  world.env.Set("ServiceEndpoint", listener.endpoint());
  // Only the exit's cut-off can end the handshake.
  SetTimeoutsBeyondTheTest();
  using Clock = std::chrono::steady_clock;
  wxDialog* mainWindow = nullptr;
  // Once the token's synchronisation has connected and waits in the handshake: the close box.
  wxTimer leaving;
  const Clock::time_point started = Clock::now();
  leaving.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    const bool waited = Clock::now() - started > gui_test::kConditionLimit;
    if (!listener.HasWaitingConnection() && !waited) {
      leaving.StartOnce(20);
      return;
    }
    EXPECT_FALSE(waited) << "the synchronisation did not connect";
    mainWindow->Close();
  });
  ModalAnswerer answerer;
  answerer.Then([&](wxDialog& window) {
    mainWindow = &window;
    leaving.StartOnce(20);
    return gui_test::kLeaveAsEnded;
  });
  std::unique_ptr<wxSingleInstanceChecker> checker;
  EXPECT_EQ(RunKeyward(checker), 0);

  EXPECT_EQ(answerer.Pending(), 0u);
  EXPECT_EQ(world.LogCount("Service calls cut off: 1"), 1) << "the exit did not cut the handshake off";
  EXPECT_EQ(world.LogCount("Error communication with WS. ErrorCode = 28"), 1) << world.LogText();
  ExpectAnOrderlyExit();
}

// While a queued renewal's sendCsr waits for a slow service (its page closed by the token's removal, its
// wait window standing over the main window), the holder closes the main window with its close box: the
// close is heard. The wait window says that the program is closing, the call is cut off, the run ends and
// so does the program.
TEST_F(ShutdownTest, ACloseAskedDuringARunIsHeard) {
  const gui_test::WindowManager windowManager;
  ASSERT_TRUE(windowManager.running());
  QueueARenewalWhoseRequestStalls();

  using Clock = std::chrono::steady_clock;
  std::wstring mainTitle;
  const auto lastWaitText = std::make_shared<std::wstring>();
  wxEventLoopBase* mainLoop = nullptr;
  // Once the page's run has ended and its wait window shows over the main window: the close box.
  wxTimer closing;
  Clock::time_point pageEnded;
  closing.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    const bool waited = Clock::now() - pageEnded > gui_test::kConditionLimit;
    if ((wxEventLoopBase::GetActive() != mainLoop || !gui_test::ShownWaitWindow()) && !waited) {
      closing.StartOnce(20);
      return;
    }
    EXPECT_FALSE(waited) << "the run's wait window did not show over the main window";
    // What the wait window says as it goes, hidden as the spare or destroyed (which may come after the
    // test).
    if (wxWindow* wait = gui_test::ShownWaitWindow()) {
      const auto keepText = [said = lastWaitText, wait](wxEvent& event) {
        if (const wxWindow* text = wait->FindWindow(2035)) *said = text->GetLabel().ToStdWstring();
        event.Skip();
      };
      wait->Bind(wxEVT_SHOW, [keepText](wxShowEvent& event) {
        if (!event.IsShown()) keepText(event);
      });
      wait->Bind(wxEVT_DESTROY, [keepText](wxWindowDestroyEvent& event) { keepText(event); });
    }
    EXPECT_TRUE(gui_test::CloseThroughWindowManager(mainTitle));
  });
  ModalAnswerer answerer;
  answerer
      .Then([&](wxDialog& window) {
        mainTitle = window.GetTitle().ToStdWstring();
        mainLoop = wxEventLoopBase::GetActive();
        // The main window keeps the minimise box its template gives it.
        EXPECT_TRUE(PumpUntil([&] { return gui_test::OffersMinimiseOrMaximise(mainTitle); }));
        return gui_test::kLeaveAsEnded;
      })
      .Then([&](wxDialog& page) {
        ConfirmAndTakeTheTokenOut(page);
        pageEnded = Clock::now();
        closing.StartOnce(20);
        return gui_test::kLeaveAsEnded;
      });
  std::unique_ptr<wxSingleInstanceChecker> checker;
  EXPECT_EQ(RunKeyward(checker), 0);

  EXPECT_EQ(answerer.Pending(), 0u);
  EXPECT_EQ(*lastWaitText, LangText(L"862=")) << "the wait window did not say that the program is closing";
  EXPECT_EQ(world.LogCount("Service calls cut off: 1"), 1);
  ExpectAnOrderlyExit();
}

}  // namespace
