// A static text draws from the picture it drew last while what it shows stays: whatever changes what it
// shows (its text, its size, its font) draws as a static made afresh with that state would. A line that
// cuts with "…" shows whole letters before it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/letter_bounds.h"
#include "platform/text_convert.h"
#include "res/dialog_styles.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/support/letter_samples.h"
#include "ui/static_text.h"

namespace {

const wxRect kPlace(0, 0, 120, 60);

class StaticTextTest : public testing::Test {
 protected:
  CStatic* Make(std::uint32_t style) { return new CStatic(window.panel(), 1245, "Serial number of the token", kPlace, style); }

  gui_test::ScratchWindow window;
};

TEST_F(StaticTextTest, AChangeAfterAPaintDrawsWhatTheStaticShowsNow) {
  const wxFont larger = wxFont(wxFontInfo(14).FaceName("DejaVu Sans"));
  const struct {
    const char* name;
    std::function<void(CStatic&)> change;
  } cases[] = {
      {"text", [](CStatic& text) { text.SetLabel("Free memory"); }},
      {"size", [](CStatic& text) { text.SetSize(wxSize(50, 60)); }},
      {"font", [&](CStatic& text) { text.SetFont(larger); }},
  };
  for (const std::uint32_t style : {SS_LEFT, SS_CENTER, SS_RIGHT}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", style " + std::to_string(style));
      CStatic* drawn = Make(style);
      const wxImage before = gui_test::Render(*drawn);
      c.change(*drawn);
      CStatic* fresh = Make(style);
      c.change(*fresh);
      const wxImage after = gui_test::Render(*drawn);
      const wxImage expected = gui_test::Render(*fresh);
      ASSERT_EQ(after.GetSize(), expected.GetSize());
      EXPECT_EQ(0, std::memcmp(after.GetData(), expected.GetData(), after.GetWidth() * after.GetHeight() * 3));
      EXPECT_FALSE(before.GetSize() == after.GetSize() &&
                   std::memcmp(before.GetData(), after.GetData(), after.GetWidth() * after.GetHeight() * 3) == 0)
          << "the change shows";
      drawn->Destroy();
      fresh->Destroy();
    }
  }
}

// A one-line static that cuts with "…" shows a text that fits as written; a longer one ends in "…" within
// its width, cut between whole letters (a mark written apart stays with its letter, a flag whole).
TEST_F(StaticTextTest, AnEllipsisEndsALineThatDoesNotFit) {
  std::wstring marksApart;
  while (marksApart.size() < 40) marksApart += L"Tha\u0302\u0300nh";
  struct Case {
    std::string name;
    std::wstring text;
    bool cut;
  };
  std::vector<Case> cases = {
      {"a name that fits", L"Thẻ ký số", false},
      {"wide letters", std::wstring(32, L'W'), true},
      {"Vietnamese letters", L"ĐƯỜNGĐƯỜNGĐƯỜNGĐƯỜNGĐƯỜNG", true},
      {"Vietnamese with its marks apart", marksApart, true},
  };
  for (const test_letters::Sample& sample : test_letters::LettersOfSeveralCharacters()) {
    std::wstring run;
    while (run.size() < 100) run += sample.letter;
    cases.push_back({std::string("a run of ") + sample.name, run, true});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* text = new CStatic(window.panel(), 2133, c.text, wxRect(0, 0, 120, 20),
                             SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX | SS_ENDELLIPSIS);
    const std::wstring shown = text->GetShownText();
    EXPECT_LE(text->GetTextExtent(shown).x, text->GetClientSize().x);
    if (c.cut) {
      ASSERT_TRUE(shown.ends_with(L"\u2026")) << WideToUtf8(shown);
      const std::wstring kept = shown.substr(0, shown.size() - 1);
      EXPECT_FALSE(kept.empty());
      EXPECT_TRUE(c.text.starts_with(kept)) << WideToUtf8(shown);
      EXPECT_TRUE(LetterBounds(c.text).IsLetterStart(kept.size())) << "a letter cut";
    } else {
      EXPECT_EQ(shown, c.text);
    }
    text->Destroy();
  }
}

}  // namespace
