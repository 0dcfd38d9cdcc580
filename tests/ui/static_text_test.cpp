// A static text draws from the picture it drew last while what it shows stays: whatever changes what it
// shows (its text, its size, its font) draws as a static made afresh with that state would.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "res/dialog_styles.h"
#include "tests/gui_support/scratch_window.h"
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

}  // namespace
