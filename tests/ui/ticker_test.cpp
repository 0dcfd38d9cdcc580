#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/gui_support/window_capture.h"
#include "ui/fonts.h"
#include "ui/after_next_frame.h"
#include "ui/ticker.h"
#include "ui/worker_threads.h"

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 30;
const wxPoint kTickerPlace(20, 10);

class TickerTest : public testing::Test {
 protected:
  // What the ticker paints now.
  wxImage Paint() { return gui_test::Render(*ticker); }

  static int TextWidth(const std::wstring& text) {
    wxBitmap bitmap(1, 1);
    wxMemoryDC dc(bitmap);
    dc.SetFont(ui::CreateFontIndirect({.height = 16, .weight = 700, .faceName = L"Arial"}));
    return dc.GetTextExtent(text).x;
  }

  gui_test::ScratchWindow window;
  wxPanel* parent = window.panel();
  CTicker* ticker = new CTicker(parent, 1005, wxRect(kTickerPlace, wxSize(kWidth, kHeight)));
};

bool RowIsPlain(const wxImage& image, int y, unsigned char r, unsigned char g, unsigned char b) {
  for (int x = 0; x < image.GetWidth(); ++x) {
    if (image.GetRed(x, y) != r || image.GetGreen(x, y) != g || image.GetBlue(x, y) != b) return false;
  }
  return true;
}

// Handles events until a timer of the ticker's period, started now, has ticked a few times: a step timer
// running since before the call was due before each of those ticks, so a ticker that steps has stepped.
bool PumpStepPeriods() {
  wxTimer periods;
  int ticks = 0;
  periods.Bind(wxEVT_TIMER, [&ticks](wxTimerEvent&) { ++ticks; });
  periods.Start(CTicker::kPeriodMs);
  return gui_test::PumpUntil([&ticks] { return ticks >= 3; });
}

// Handles events until the toolkit has drawn the window's next frame: a paint the window asked for
// before the call has come by then.
bool PumpNextFrame(wxWindow& window) {
  bool drawn = false;
  ui::AfterNextFrame(window, [&drawn] { drawn = true; });
  return gui_test::PumpUntil([&drawn] { return drawn; });
}

}  // namespace

TEST_F(TickerTest, ShowsOnlyItsBackgroundBeforeTheFirstText) {
  const wxImage image = Paint();
  for (int y = 0; y < kHeight; ++y) EXPECT_TRUE(RowIsPlain(image, y, 255, 255, 255)) << y;
}

// The step that takes the line off the control draws it, and the drawing starts it again at the right edge.
TEST_F(TickerTest, TheTextWrapsOnceItHasLeftTheControl) {
  const std::wstring text = L"Certificates expire soon: renew them in time";
  ticker->SetTicker(text, 0x0000FF, 0x0000FF, L"Arial", 16, 2, CTicker::kModeOneColour);
  EXPECT_EQ(ticker->GetTextPosition(), kWidth);
  const int width = TextWidth(text);
  const int ticksToLeave = (kWidth + width + 1) / 2;  // 600 - 2 * ticks <= -width from here on
  for (int tick = 1; tick < ticksToLeave; ++tick) {
    ticker->OnTimer(CTicker::kTimerId);
    Paint();
  }
  EXPECT_EQ(ticker->GetTextPosition(), kWidth - 2 * (ticksToLeave - 1));
  ticker->OnTimer(CTicker::kTimerId);
  EXPECT_EQ(ticker->GetTextPosition(), kWidth);
  ticker->OnTimer(CTicker::kTimerId + 1);  // another timer moves nothing
  EXPECT_EQ(ticker->GetTextPosition(), kWidth);
}

TEST_F(TickerTest, OneColourTextStandsOnTheFixedHeightWhateverTheFont) {
  ticker->SetTicker(L"WWWW", 0x0000FF, 0x00FF00, L"Arial", 24, 200, CTicker::kModeOneColour);
  for (int tick = 0; tick < 3; ++tick) ticker->OnTimer(CTicker::kTimerId);  // x 0
  const wxImage image = Paint();
  // Drawn from y (30 - 16) / 2 = 7: nothing above, red text below.
  for (int y = 0; y < 7; ++y) EXPECT_TRUE(RowIsPlain(image, y, 255, 255, 255)) << y;
  bool red = false;
  for (int y = 7; y < kHeight; ++y) red |= !RowIsPlain(image, y, 255, 255, 255);
  EXPECT_TRUE(red);
}

// A step draws the line where it moved straight onto the screen, from the prepared line and without a
// turn of the toolkit's paint cycle; with nothing to show, the running ticker draws nothing at all.
TEST_F(TickerTest, AStepDrawsTheMovedLineWithoutAPaintCycleAndNothingWithoutText) {
  int paints = 0;
  ticker->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
    ++paints;
    event.Skip();
  });
  // The control's pixels as the screen holds them, without asking for a repaint.
  const auto onScreen = [this] { return gui_test::CaptureScreenNow(ticker); };
  ticker->SetTicker(L"News", 0x0000FF, 0x0000FF, L"Arial", 16, 2, CTicker::kModeOneColour);
  ticker->OnMouseMove();  // the test steps it itself
  ASSERT_TRUE(gui_test::PumpUntil([&] { return paints > 0; })) << "the whole control painted for the new text";
  ASSERT_TRUE(PumpNextFrame(*ticker));  // the end of that paint's frame
  paints = 0;
  for (int step = 0; step < 40; ++step) ticker->OnTimer(CTicker::kTimerId);  // 80 pixels on
  ASSERT_TRUE(PumpNextFrame(*ticker));
  EXPECT_EQ(paints, 0);
  const wxImage shown = onScreen();
  const wxImage expected = Paint();
  ASSERT_EQ(shown.GetSize(), expected.GetSize());
  int differing = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) differing += gui_test::PixelAt(shown, x, y) != gui_test::PixelAt(expected, x, y);
  }
  EXPECT_EQ(differing, 0) << "pixels the screen shows apart from the line at " << ticker->GetTextPosition();

  paints = 0;
  ticker->SetTicker(L"", 0x0000FF, 0x0000FF, L"Arial", 16, 2, CTicker::kModeOneColour);
  ASSERT_TRUE(ticker->IsRunning());
  ASSERT_TRUE(gui_test::PumpUntil([&] { return paints > 0; })) << "the whole control painted for the blank text";
  paints = 0;
  int steps = 0;
  int position = ticker->GetTextPosition();
  ASSERT_TRUE(gui_test::PumpUntil([&] {
    if (ticker->GetTextPosition() != position) {
      position = ticker->GetTextPosition();
      ++steps;
    }
    return steps >= 10;
  })) << "the ticker did not step";
  EXPECT_EQ(paints, 0);
  const wxImage blank = onScreen();
  for (int y = 0; y < kHeight; ++y) EXPECT_TRUE(RowIsPlain(blank, y, 255, 255, 255)) << y;
}

// The steps begin once the control has been painted: none comes before its window's first frame, where
// it would draw the line into a window the screen does not show yet.
TEST_F(TickerTest, ItsStepsBeginWithItsFirstPaint) {
  const std::unique_ptr<wxFrame, decltype([](wxFrame* frame) { frame->Destroy(); })> hidden(
      new wxFrame(nullptr, wxID_ANY, "hidden"));
  auto* unshown = new CTicker(hidden.get(), 1005, wxRect(kTickerPlace, wxSize(kWidth, kHeight)));
  unshown->SetTicker(L"News", 0x0000FF, 0x0000FF, L"Arial", 16, 2, CTicker::kModeOneColour);
  EXPECT_TRUE(unshown->IsRunning());
  ASSERT_TRUE(PumpStepPeriods());
  EXPECT_EQ(unshown->GetTextPosition(), kWidth) << "a step before the first paint";
  hidden->Show();
  EXPECT_TRUE(gui_test::PumpUntil([&] { return unshown->GetTextPosition() < kWidth; })) << "no step after it";
}

TEST_F(TickerTest, MouseMovementStopsItAndReachesTheParentLikeClicks) {
  std::vector<wxPoint> parentMoves;
  int parentClicks = 0;
  parent->Bind(wxEVT_MOTION, [&](wxMouseEvent& e) { parentMoves.push_back(e.GetPosition()); });
  parent->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent&) { ++parentClicks; });
  ticker->SetTicker(L"News", 0x0000FF, 0x0000FF, L"Arial", 16, 2, CTicker::kModeOneColour);
  ASSERT_TRUE(ticker->IsRunning());
  ASSERT_TRUE(gui_test::PumpUntil([this] { return ticker->GetTextPosition() < kWidth; }));

  gui_test::MoveMouseTo(ticker, wxPoint(30, 12));
  EXPECT_FALSE(ticker->IsRunning());
  ASSERT_FALSE(parentMoves.empty());
  EXPECT_EQ(parentMoves.back(), kTickerPlace + wxPoint(30, 12));
  const int stoppedAt = ticker->GetTextPosition();
  ASSERT_TRUE(PumpStepPeriods());
  EXPECT_EQ(ticker->GetTextPosition(), stoppedAt);

  gui_test::ClickAt(ticker, wxPoint(30, 12));
  EXPECT_EQ(parentClicks, 1);
  EXPECT_EQ(ticker->GetTextPosition(), stoppedAt);

  ticker->SetTicker(L"Next news", 0x0000FF, 0x0000FF, L"Arial", 16, 2, CTicker::kModeOneColour);
  EXPECT_TRUE(ticker->IsRunning());
  EXPECT_EQ(ticker->GetTextPosition(), kWidth);
}

TEST_F(TickerTest, AWorkerSetsTheTextThroughTheUiThread) {
  std::atomic<bool> done{false};
  ASSERT_TRUE(ui::StartWorker("ticker", [this, &done] {
    ticker->SetBackgroundColor(0xFFFFFF);
    ticker->SetTicker(L"From the service", 0x0000FF, 0x0000FF, L"Arial", 16, 2, CTicker::kModeOneColour);
    done = true;
  }));
  EXPECT_TRUE(gui_test::PumpUntil([&] { return done && ticker->IsRunning(); }));
  EXPECT_TRUE(ui::WaitForWorkers(gui_test::kConditionLimit));
}
