/*
 * Checks the font helpers against pixel sizes read back from real fonts. A negative height in a
 * description is a character height, read back through GetLogFont. A positive height is a cell
 * height, measured with a memory DC. A weight of 0 comes out as 400, and other platforms' face
 * names, or no face name, come out as Liberation Sans.
 */
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "ui/fonts.h"

namespace {

// GetCharHeight needs a DC with the font selected, and a 1×1 bitmap is enough to back one.
int CellHeight(const wxFont& font) {
  wxBitmap bitmap(1, 1);
  wxMemoryDC dc(bitmap);
  dc.SetFont(font);
  return dc.GetCharHeight();
}

}  // namespace

TEST(FontsTest, HeightsAreCharacterOrCellHeightsInPixels) {
  const struct {
    ui::LogFont description;
    int characterHeight;  // 0: look at the cell height instead
    int cellHeight;
  } cases[] = {
      {{.height = -11, .faceName = L"MS Shell Dlg"}, 11, 0},
      {{.height = -16, .weight = 700, .faceName = L"Arial"}, 16, 0},
      {{.height = 17, .weight = 700, .faceName = L"Arial"}, 0, 17},
      {{.height = 30, .faceName = L"Arial"}, 0, 30},
  };
  for (const auto& c : cases) {
    const wxFont font = ui::CreateFontIndirect(c.description);
    SCOPED_TRACE(font.GetNativeFontInfoDesc());
    if (c.characterHeight) {
      EXPECT_EQ(ui::GetLogFont(font).height, -c.characterHeight);
    } else {
      // A cell height is only asked to fall within one pixel of the requested height.
      EXPECT_NEAR(CellHeight(font), c.cellHeight, 1);
    }
    // A description without a weight leaves it 0, which the font turns into the normal weight of
    // 400.
    EXPECT_EQ(font.GetNumericWeight(), c.description.weight == 0 ? 400 : c.description.weight);
  }
}

TEST(FontsTest, FacesOfTheOtherPlatformMapToTheInstalledOnes) {
  EXPECT_EQ(ui::CreateFontIndirect({.height = -12, .faceName = L"Arial"}).GetFaceName(), "Liberation Sans");
  EXPECT_EQ(ui::CreateFontIndirect({.height = -12, .faceName = L"MS Shell Dlg"}).GetFaceName(), "Liberation Sans");
  EXPECT_EQ(ui::CreateFontIndirect({.height = -12}).GetFaceName(), "Liberation Sans");
  const std::wstring longFace(40, L'F');
  // A 40-character face name keeps only its first 31 characters.
  EXPECT_EQ(ui::CreateFontIndirect({.height = -12, .faceName = longFace}).GetFaceName().ToStdWstring(), longFace.substr(0, 31));
}

TEST(FontsTest, TheTitleFontIsBoldArialOf17Pixels) {
  const wxFont title = ui::MakeTitleFont();
  EXPECT_EQ(title.GetNumericWeight(), 700);
  EXPECT_EQ(title.GetFaceName(), "Liberation Sans");
  EXPECT_NEAR(CellHeight(title), 17, 1);
  EXPECT_EQ(ui::HeightFromPoints(10), -13);  // at 96 dots per inch
  // 10 × 96 / 72 is 13.33, which comes back as 13, and -10 gives -13, so both signs round the same
  // way.
  EXPECT_EQ(ui::MulDiv(10, 96, 72), 13);
  EXPECT_EQ(ui::MulDiv(-10, 96, 72), -13);
}
