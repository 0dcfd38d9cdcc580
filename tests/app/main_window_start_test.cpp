// The main window's start under a window manager: what the start sets going (the configuration step,
// the pages made ahead, the token watch) waits for the window's first drawn frame, and goes on without
// it when no frame comes.
#include <gtest/gtest.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "tests/app/main_window_fixture.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/window_capture.h"
#include "tests/gui_support/window_manager.h"
#include "token/p11_session.h"
#include "ui/ui_bridge.h"
#include "ui/worker_threads.h"

namespace {

using gui_test::PumpUntil;

class MainWindowStartTest : public MainWindowTest {
 protected:
  // The window made, not shown yet.
  void Make() {
    ASSERT_EQ(P11LoadModule(), 1);
    dlg = std::make_unique<CKeywardDlg>();
    ASSERT_TRUE(dlg->Create(nullptr, false));
  }

  // The window gone for good, the module unloaded and the workers ended, as between two starts of the
  // program. Until the toolkit has destroyed the old window, it stays the main window, which a new one
  // would be made inside.
  void Close() {
    const wxWeakRef<wxWindow> window(dlg->GetWindow());
    dlg.reset();
    P11Finalize();  // ends the watcher's wait
    P11UnloadModule();
    ASSERT_TRUE(ui::WaitForWorkers(gui_test::kConditionLimit));
    ASSERT_TRUE(PumpUntil([&window] { return !window; }));
    g_activeSlotName.clear();
  }

  std::size_t ConfigRequests() const {
    std::size_t requests = 0;
    for (const testsvc::RecordedRequest& request : world.service.requests()) {
      requests += request.target.ends_with(AppWorld::ConfigPath());
    }
    return requests;
  }

  // Without one, the X server maps a window at once; under one, the map waits for it.
  gui_test::WindowManager windowManager;
};

// Calls `paint` on every paint of the window and of each window in it, while the watch stands.
class PaintWatch {
 public:
  PaintWatch(wxWindow& window, std::function<void()> paint) : m_paint(std::move(paint)) { Watch(window); }
  ~PaintWatch() {
    for (const wxWeakRef<wxWindow>& window : m_windows) {
      if (window) window->Unbind(wxEVT_PAINT, &PaintWatch::OnPaint, this);
    }
  }
  PaintWatch(const PaintWatch&) = delete;
  PaintWatch& operator=(const PaintWatch&) = delete;

 private:
  void Watch(wxWindow& window) {
    window.Bind(wxEVT_PAINT, &PaintWatch::OnPaint, this);
    m_windows.emplace_back(&window);
    for (wxWindow* child : window.GetChildren()) Watch(*child);
  }
  void OnPaint(wxPaintEvent& event) {
    m_paint();
    event.Skip();
  }

  std::function<void()> m_paint;
  std::vector<wxWeakRef<wxWindow>> m_windows;
};

}  // namespace

// Nothing of the start's work has begun when the window is first painted: no worker runs and the
// service has seen no request for the configuration. The window manager is held while the window shows,
// so that the first paint comes only after whatever the show queued for the UI thread.
TEST_F(MainWindowStartTest, TheStartsWorkWaitsForTheWindowsFirstFrame) {
  ASSERT_TRUE(windowManager.running());
  Make();
  struct AtFirstPaint {
    bool workBegun = false;
    std::size_t workers = 0;
    std::size_t configRequests = 0;
  };
  std::optional<AtFirstPaint> atFirstPaint;
  const PaintWatch paints(*dlg->GetWindow(), [&] {
    if (!atFirstPaint) atFirstPaint = AtFirstPaint{dlg->m_bStartWorkBegun, ui::RunningWorkerCount(), ConfigRequests()};
  });
  {
    const gui_test::WindowManager::Held held(windowManager);
    dlg->ShowWindow(true);
    bool turnAfterShow = false;
    ui::RunOnUi([&turnAfterShow] { turnAfterShow = true; });
    ASSERT_TRUE(PumpUntil([&turnAfterShow] { return turnAfterShow; }));
    EXPECT_FALSE(atFirstPaint.has_value()) << "painted before the window manager mapped it";
  }

  ASSERT_TRUE(PumpUntil([this] { return dlg->m_bSlotThreadStarted; }));
  ASSERT_TRUE(atFirstPaint.has_value()) << "the work began and the window was never painted";
  EXPECT_FALSE(atFirstPaint->workBegun) << "the work began before the window's first paint";
  EXPECT_EQ(atFirstPaint->workers, 0u) << "a worker ran before the window's first paint";
  EXPECT_EQ(atFirstPaint->configRequests, 0u) << "the configuration was asked for before the window's first paint";
  EXPECT_EQ(ConfigRequests(), 1u) << "the configuration was asked for once, after the first frame";
  EXPECT_EQ(world.LogCount("drew no frame"), 0);
}

// The X server fills the main window with its background as the window manager maps it, before the
// program draws any frame of it: from its map on the window never shows black. The window manager is
// held while the window shows, so that the map comes after whatever the show queued for the UI thread,
// and the window is read at its map while the UI thread handles no event.
TEST_F(MainWindowStartTest, TheWindowShowsItsBackgroundFromItsMapOn) {
  ASSERT_TRUE(windowManager.running());
  Make();
  {
    const gui_test::WindowManager::Held held(windowManager);
    dlg->ShowWindow(true);
    bool turnAfterShow = false;
    ui::RunOnUi([&turnAfterShow] { turnAfterShow = true; });
    ASSERT_TRUE(PumpUntil([&turnAfterShow] { return turnAfterShow; }));
    ASSERT_FALSE(gui_test::IsShownByServer(*dlg->GetWindow())) << "mapped while the window manager was held";
  }
  const wxImage atMap = gui_test::CaptureAsMapped(*dlg->GetWindow());
  ASSERT_TRUE(atMap.IsOk()) << "the window manager did not map the window";
  const wxColour background = dlg->GetWindow()->GetBackgroundColour();
  int otherPixels = 0;
  wxColour firstOther;
  for (int y = 0; y < atMap.GetHeight(); ++y) {
    for (int x = 0; x < atMap.GetWidth(); ++x) {
      const wxColour pixel(atMap.GetRed(x, y), atMap.GetGreen(x, y), atMap.GetBlue(x, y));
      if (pixel != background && otherPixels++ == 0) firstOther = pixel;
    }
  }
  EXPECT_EQ(otherPixels, 0) << "of " << atMap.GetWidth() * atMap.GetHeight() << " pixels at the map, the first "
                            << firstOther.GetAsString(wxC2S_HTML_SYNTAX) << " where the background is "
                            << background.GetAsString(wxC2S_HTML_SYNTAX);
}

// A window that draws no frame (shown minimised, or not shown at all) still watches the slots and takes
// a token in; the log says why the start went on without its frame.
TEST_F(MainWindowStartTest, AWindowThatDrawsNoFrameStillTakesInAToken) {
  ASSERT_TRUE(windowManager.running());
  const struct {
    const char* name;
    std::function<void(CKeywardDlg&)> show;
  } cases[] = {
      {"shown minimised",
       [](CKeywardDlg& window) {
         static_cast<wxTopLevelWindow*>(window.GetWindow())->Iconize();
         window.ShowWindow(true);
       }},
      {"not shown", [](CKeywardDlg&) {}},
  };
  world.bed.CreateToken();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = world.LogCount("drew no frame");
    Make();
    bool painted = false;
    std::optional<PaintWatch> paints(std::in_place, *dlg->GetWindow(), [&painted] { painted = true; });
    c.show(*dlg);
    EXPECT_TRUE(WaitForToken());
    EXPECT_FALSE(painted) << "the case drew a frame: it does not show the start without one";
    EXPECT_EQ(world.LogCount("drew no frame"), before + 1);
    paints.reset();
    Close();
  }
}
