/*
 * Tests the label control, mostly by rendering it to an image and reading pixel rows. It checks
 * gradient backgrounds, the draw-text format each static style chooses, the font setters, flashing
 * text driven by direct timer calls, and link clicks. FakeLinkHandler puts its own xdg-open script
 * first on PATH. A clicked label therefore reaches that script, which writes the address it
 * received to a file the test then reads. Each test builds its labels on the fixture's scratch
 * window.
 */
#include <gtest/gtest.h>

#include <set>

#include "res/dialog_styles.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/support/test_settings.h"
#include "ui/draw_text.h"
#include "ui/fonts.h"
#include "ui/label.h"

using testing_support::ReadFile;

namespace {

class LabelTest : public testing::Test {
 protected:
  // Every label gets id 2176 and a height of 20. The notify test expects this id back in the
  // event.
  CLabel* MakeLabel(const wxString& text, int width, std::uint32_t style = SS_LEFT) {
    return new CLabel(window.panel(), 2176, text, wxRect(0, 0, width, 20), style);
  }

  static wxImage Paint(CLabel* label) { return gui_test::Render(*label); }

  // Returns one colour per pixel of row y, left to right, for the full width of the image.
  static std::vector<wxColour> Row(const wxImage& image, int y) {
    std::vector<wxColour> row;
    for (int x = 0; x < image.GetWidth(); ++x) row.emplace_back(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    return row;
  }

  gui_test::ScratchWindow window;
};

// A desktop link handler that writes what it was asked to open.
class FakeLinkHandler {
 public:
  // The script's folder is put before the existing PATH, so a search for xdg-open finds the script
  // first.
  FakeLinkHandler()
      : m_path("PATH", m_dir.path().string() + ":" + std::getenv("PATH")) {
    // The script writes the address to opened.tmp and then renames it to opened. A file named
    // opened therefore only ever holds the whole address.
    testing_support::WriteFile(m_dir / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + (m_dir / "opened.tmp").string() +
                                                      "\"\nmv \"" + (m_dir / "opened.tmp").string() + "\" \"" +
                                                      (m_dir / "opened").string() + "\"\n");
    // owner_all includes execute permission, so the script can be run by name.
    std::filesystem::permissions(m_dir / "xdg-open", std::filesystem::perms::owner_all);
  }

  // What was opened, waiting for it at most so long (empty when nothing was).
  std::string Opened(std::chrono::milliseconds wait) {
    const auto file = m_dir / "opened";
    // Events are pumped while waiting, and the wait ends as soon as the file appears. If it never
    // appears, the result is empty.
    gui_test::PumpUntil([&file] { return std::filesystem::exists(file); }, wait);
    if (!std::filesystem::exists(file)) return {};
    const std::string opened = ReadFile(file);
    // Removing the file means the next case starts with nothing opened.
    std::filesystem::remove(file);
    return opened;
  }

 private:
  testing_support::TempDir m_dir;
  testing_support::ScopedEnv m_path;
};

}  // namespace

// Colours are 0x00BBGGRR, so 0x0000FF is red and 0xFF0000 is blue; the row must run from pure red
// to nearly pure blue. At 50 pixels each pixel is its own band, so any two neighbours differ.
TEST_F(LabelTest, AGradientPaintsOneBandAPixelUpTo100Bands) {
  CLabel* narrow = MakeLabel("", 50);
  narrow->SetBkColor(0x0000FF, 0xFF0000, 1);
  const auto row = Row(Paint(narrow), 10);
  EXPECT_EQ(row.front(), wxColour(255, 0, 0));
  for (std::size_t x = 1; x < row.size(); ++x) EXPECT_NE(row[x], row[x - 1]) << x;
  EXPECT_GT(row.back().Blue(), 240);
  EXPECT_LT(row.back().Red(), 15);

  CLabel* wide = MakeLabel("", 400);
  wide->SetBkColor(0x0000FF, 0xFF0000, 1);
  const auto wideRow = Row(Paint(wide), 10);
  // At 400 pixels the band count is capped at 100, so each band is 400 / 100 = 4 pixels wide.
  std::set<unsigned long> colours;
  for (std::size_t x = 0; x < wideRow.size(); ++x) {
    colours.insert(wideRow[x].GetRGB());
    // Pixels 1 to 3 of each group of four repeat the pixel before them. Starting the check at
    // pixel 1 also keeps x - 1 in range.
    if (x % 4 != 0) {
      EXPECT_EQ(wideRow[x], wideRow[x - 1]) << x;
    }
  }
  EXPECT_EQ(colours.size(), 100u);
}

// Plain left text is laid out as one vertically centred line, and a tab adds DT_EXPANDTABS.
// SS_CENTERIMAGE gives DT_CENTER, adding DT_VCENTER and DT_SINGLELINE only when the text is one
// line. Two lines separated by CRLF get DT_CENTER alone.
TEST_F(LabelTest, TheStaticStyleChoosesTheTextLayout) {
  const struct {
    std::uint32_t style;
    const wchar_t* text;
    unsigned format;
  } cases[] = {
      {SS_LEFT, L"one line", ui::DT_SINGLELINE | ui::DT_WORDBREAK | ui::DT_VCENTER},
      {SS_CENTER, L"centred", ui::DT_CENTER | ui::DT_WORDBREAK},
      {SS_RIGHT, L"right", ui::DT_RIGHT | ui::DT_WORDBREAK},
      {SS_LEFTNOWORDWRAP, L"top left", 0},
      {SS_LEFT, L"with\ttab", ui::DT_SINGLELINE | ui::DT_WORDBREAK | ui::DT_VCENTER | ui::DT_EXPANDTABS},
      {SS_LEFT | SS_CENTERIMAGE, L"two\r\nlines", ui::DT_CENTER},
      {SS_RIGHT | SS_CENTERIMAGE, L"one line", ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE},
  };
  for (const auto& c : cases) EXPECT_EQ(CLabel::TextFormat(c.style, c.text), c.format) << wxString(c.text);
}

// The setters return the label, so they chain. Bold sets weight 700, and a size in points becomes
// the height that HeightFromPoints gives.
TEST_F(LabelTest, FontSettersChangeOnlyTheirOwnPart) {
  CLabel* label = MakeLabel("text", 100);
  label->SetFontBold(true).SetFontSize(10);
  EXPECT_EQ(label->GetFontDescription().weight, 700);
  EXPECT_EQ(label->GetFontDescription().height, ui::HeightFromPoints(10));
  // A face name longer than kMaxFaceNameLength is cut to exactly that length.
  label->SetFontName(L"A face name that goes well past thirty-one characters");
  EXPECT_EQ(label->GetFontDescription().faceName.size(), ui::kMaxFaceNameLength);
}

TEST_F(LabelTest, FlashingTextHidesInTheBackgroundEveryOtherTick) {
  CLabel* label = MakeLabel("WWWWWW", 100);
  // Colour order is 0x00BBGGRR: the background is green and the text is red, so a strongly red
  // pixel means the text is visible.
  label->SetBkColor(0x00FF00).SetTextColor(0x0000FF);
  label->FlashText(true);
  const auto hasRed = [this, label] {
    const wxImage image = Paint(label);
    for (int x = 0; x < image.GetWidth(); ++x) {
      for (int y = 0; y < image.GetHeight(); ++y) {
        if (image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 60) return true;
      }
    }
    return false;
  };
  EXPECT_FALSE(hasRed());
  // Calling the timer handler directly gives one flash tick without waiting for a real timer.
  label->OnTimer(CLabel::kFlashTimerId);
  EXPECT_TRUE(hasRed());
  // Turning flashing off leaves the text visible, even though it was shown at the moment flashing
  // stopped.
  label->FlashText(false);
  EXPECT_TRUE(hasRed());
}

// A label with no URL opens its own text. Only http and https addresses are opened, so file: and
// javascript: addresses open nothing. A mail link opens its text prefixed with mailto:.
TEST_F(LabelTest, AClickOpensOnlyWebAndMailLinks) {
  FakeLinkHandler handler;
  const struct {
    bool mail;
    const wchar_t* text;
    const wchar_t* url;
    std::string opened;
  } cases[] = {
      {false, L"https://example.test/page", L"", "https://example.test/page"},
      {false, L"Our site", L"http://example.test/", "http://example.test/"},
      {false, L"file:///etc/passwd", L"", ""},
      {false, L"Our site", L"javascript:alert(1)", ""},
      {true, L"someone@example.test", L"", "mailto:someone@example.test"},
  };
  for (const auto& c : cases) {
    CLabel* label = MakeLabel(c.text, 200);
    if (c.mail) {
      label->SetMailLink(true, false);
    } else {
      label->SetLink(true, false).SetLinkUrl(c.url);
    }
    label->OnLButtonDown();
    // A refused link is refused at once; an opened one takes the handler a moment.
    const auto wait = c.opened.empty() ? std::chrono::milliseconds(300) : std::chrono::milliseconds(5000);
    EXPECT_EQ(handler.Opened(wait), c.opened) << wxString(c.text);
    // Each case builds a new label at the same place, so the previous one is destroyed first.
    label->Destroy();
  }
}

// With the second argument of SetLink true, a real click sends EVT_LABEL_NOTIFY to the parent,
// carrying the label's id and NM_LINKCLICK. In that mode no address reaches the handler.
TEST_F(LabelTest, ANotifyingLabelTellsItsParentAndOpensNothing) {
  FakeLinkHandler handler;
  CLabel* label = MakeLabel("https://example.test/", 200);
  label->SetLink(true, true);
  int notified = 0;
  window.panel()->Bind(EVT_LABEL_NOTIFY, [&](wxCommandEvent& e) {
    EXPECT_EQ(e.GetId(), 2176);
    EXPECT_EQ(e.GetInt(), NM_LINKCLICK);
    ++notified;
  });
  gui_test::ClickAt(label, wxPoint(10, 10));
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(handler.Opened(std::chrono::milliseconds(300)), "");
}
