/*
 * Tests DluToPixels and DialogFontScaler. A popup is built from a template and created, and its
 * children are moved to a 1×1 corner so that only the scaler can put them back. Apply then derives
 * a font from the template's font at a given resolution and places every child from the resulting
 * base units. The expected base units are measured separately with a wx font and a memory DC, and
 * the expected places come from DluToPixels, whose rounding the first test pins down with numbers.
 * Further cases cover Restore, an id that is not in the table, a second Apply, a destroyed child
 * and a long face name.
 */
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <string>

#include "ui/dialog.h"
#include "ui/dialog_font_scaler.h"
#include "ui/fonts.h"

using res::ControlKind;

namespace {

// A dialog of three statics without an id of their own around one edit.
res::DialogTemplate MakeTemplate(int id, std::uint16_t pointSize, int weight, const wchar_t* face) {
  // The statics all carry -1, so only the edit, id 10, can be looked up; the test that destroys a
  // child relies on this.
  return res::DialogTemplate{
      .id = id,
      .cx = 160,
      .cy = 60,
      .font = {.pointSize = pointSize, .weight = weight, .face = face},
      .controls = {
          {.id = -1, .kind = ControlKind::Static, .x = 5, .y = 5, .cx = 40, .cy = 8, .text = L"one"},
          {.id = 10, .kind = ControlKind::Edit, .x = 50, .y = 5, .cx = 60, .cy = 12},
          {.id = -1, .kind = ControlKind::Static, .x = 5, .y = 20, .cx = 40, .cy = 8, .text = L"two"},
          {.id = -1, .kind = ControlKind::Static, .x = 7, .y = 35, .cx = 44, .cy = 9, .text = L"three"},
      },
  };
}

// Base units measured here on a font made straight from wx, as the installed face draws it (the
// screen has 96 dots per inch).
ui::BaseUnits IndependentBaseUnits(int characterHeight, int weight, const wxString& installedFace) {
  // At 96 dots per inch a point is 96/72 pixels, so a height of 11 pixels becomes 8.25 points.
  wxFont font(wxFontInfo(characterHeight * 0.75).FaceName(installedFace));
  font.SetNumericWeight(weight);
  wxBitmap bitmap(1, 1);
  wxMemoryDC dc(bitmap);
  dc.SetFont(font);
  // Measures all 52 letters: width/26 is twice the average width, and (width/26 + 1)/2 halves it
  // with rounding half up, e.g. 312 gives 12, then 13/2 = 6.
  const int width = dc.GetTextExtent("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").x;
  return {(width / 26 + 1) / 2, dc.GetCharHeight()};
}

std::vector<wxWindow*> Children(CDialog& dialog) {
  std::vector<wxWindow*> children;
  // The tests pair the i-th child with the i-th template control, so this order has to match the
  // template's.
  for (wxWindow* child : dialog.GetWindow()->GetChildren()) children.push_back(child);
  return children;
}

void MoveAllToCorner(CDialog& dialog) {
  // With every child at 0,0 and 1×1, a child that ends up in its template place proves that the
  // scaler moved it.
  for (wxWindow* child : Children(dialog)) child->SetSize(0, 0, 1, 1);
}

}  // namespace

TEST(DialogUnitsTest, PlacesAreRoundedFromBaseUnits) {
  const struct {
    int x, y, cx, cy;
    ui::BaseUnits base;
    wxRect expected;
  } cases[] = {
      {7, 7, 50, 14, {6, 13}, {11, 11, 75, 23}},
      {0, 0, 318, 49, {6, 13}, {0, 0, 477, 80}},
      {1, 1, 1, 1, {7, 15}, {2, 2, 2, 2}},  // 1.75 and 1.875 round up
      {2, 3, 3, 5, {5, 12}, {3, 5, 4, 8}},  // 2.5 and 4.5 round half up
  };
  for (const auto& c : cases) {
    // x and cx scale by base.x/4, and y and cy by base.y/8, rounded half up: in the first case
    // 7·6/4 = 10.5 gives 11, and 14·13/8 = 22.75 gives 23.
    EXPECT_EQ(ui::DluToPixels(c.x, c.y, c.cx, c.cy, c.base), c.expected) << c.x << "," << c.y;
  }
}

TEST(DialogFontScalerTest, LaysTheDialogOutFromItsTemplateFontAtTheGivenResolution) {
  const struct {
    std::uint16_t pointSize;
    int weight;
    const wchar_t* face;
    double dpi;
    int characterHeight;
  } cases[] = {
      {8, 400, L"MS Shell Dlg", 96.0, 11},  // 8 * 96 / 72 = 10.67, + 0.5, truncated
      {10, 700, L"Arial", 96.0, 13},
      {0xFFF8, 400, L"MS Sans Serif", 96.0, 11},  // a negative 16-bit size counts as its magnitude
      {8, 400, L"MS Shell Dlg", 144.0, 16},
      {9, 400, L"Tahoma", 120.0, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pointSize << " pt " << wxString(c.face) << " at " << c.dpi);
    // The table keeps a pointer to t, so t has to outlive both the table and the dialog within
    // each pass.
    const res::DialogTemplate t = MakeTemplate(9100, c.pointSize, c.weight, c.face);
    const res::TemplateTable table({&t});
    CPopupDialog dialog(t);
    ASSERT_TRUE(dialog.Create(nullptr, false));
    MoveAllToCorner(dialog);

    DialogFontScaler scaler;
    scaler.Apply(dialog.GetWindow(), t.id, c.dpi, table);
    ASSERT_TRUE(scaler.IsBound());
    // The height is checked as the negated character height of the case, e.g. -11 for 8 points at
    // 96.
    EXPECT_EQ(ui::GetLogFont(scaler.GetScaledFont()).height, -c.characterHeight);
    EXPECT_EQ(scaler.GetScaledFont().GetNumericWeight(), c.weight);

    // The reference is measured on the face the test machine actually draws, not on the template's
    // face name.
    const ui::BaseUnits base = IndependentBaseUnits(c.characterHeight, c.weight, "Liberation Sans");
    EXPECT_EQ(scaler.GetBaseUnits().x, base.x);
    EXPECT_EQ(scaler.GetBaseUnits().y, base.y);
    EXPECT_EQ(dialog.GetWindow()->GetClientSize(),
              wxSize(static_cast<int>(160 * base.x * 0.25 + 0.5), static_cast<int>(60 * base.y * 0.125 + 0.5)));
    const std::vector<wxWindow*> children = Children(dialog);
    ASSERT_EQ(children.size(), t.controls.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
      const res::ControlTemplate& control = t.controls[i];
      EXPECT_EQ(children[i]->GetRect(), ui::DluToPixels(control.x, control.y, control.cx, control.cy, base)) << i;
      // Every child, not only the dialog, has to carry the scaled font.
      EXPECT_EQ(children[i]->GetFont(), scaler.GetScaledFont()) << i;
    }
  }
}

TEST(DialogFontScalerTest, RestoreGivesBackThePreviousFontAndKeepsThePlaces) {
  const res::DialogTemplate t = MakeTemplate(9101, 10, 400, L"Arial");
  const res::TemplateTable table({&t});
  CPopupDialog dialog(t);
  ASSERT_TRUE(dialog.Create(nullptr, false));
  const wxFont previous = dialog.GetWindow()->GetFont();

  DialogFontScaler scaler;
  scaler.Apply(dialog.GetWindow(), t.id, 96.0, table);
  std::vector<wxRect> places;
  // Places are recorded after Apply, so the check below shows that Restore changes the fonts but
  // moves nothing.
  for (wxWindow* child : Children(dialog)) places.push_back(child->GetRect());
  scaler.Restore();

  EXPECT_FALSE(scaler.IsBound());
  EXPECT_FALSE(scaler.GetScaledFont().IsOk());
  EXPECT_EQ(dialog.GetWindow()->GetFont(), previous);
  const std::vector<wxWindow*> children = Children(dialog);
  for (std::size_t i = 0; i < children.size(); ++i) {
    EXPECT_EQ(children[i]->GetFont(), previous) << i;
    EXPECT_EQ(children[i]->GetRect(), places[i]) << i;
  }
  // A second Restore on an unbound scaler does nothing; the test passes as long as it returns.
  scaler.Restore();  // unbound: nothing happens
}

TEST(DialogFontScalerTest, AControlTheDialogNoLongerHasEndsTheWalk) {
  const res::DialogTemplate t = MakeTemplate(9102, 8, 400, L"MS Shell Dlg");
  const res::TemplateTable table({&t});
  CPopupDialog dialog(t);
  ASSERT_TRUE(dialog.Create(nullptr, false));
  // Destroying the edit leaves three children, while the template still lists four controls.
  dialog.GetDlgItem(10)->Destroy();
  MoveAllToCorner(dialog);

  DialogFontScaler scaler;
  scaler.Apply(dialog.GetWindow(), t.id, 96.0, table);
  const std::vector<wxWindow*> children = Children(dialog);
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0]->GetRect(), ui::DluToPixels(5, 5, 40, 8, scaler.GetBaseUnits()));
  // The walk stops at the template's second control, which is no longer there, so the two statics
  // after it stay in the corner.
  EXPECT_EQ(children[1]->GetRect(), wxRect(0, 0, 1, 1));
  EXPECT_EQ(children[2]->GetRect(), wxRect(0, 0, 1, 1));
  // The scaler stays bound even though the walk ended early.
  EXPECT_TRUE(scaler.IsBound());
}

TEST(DialogFontScalerTest, AMissingTemplateChangesNothing) {
  const res::DialogTemplate t = MakeTemplate(9103, 8, 400, L"MS Shell Dlg");
  const res::TemplateTable table({&t});
  CPopupDialog dialog(t);
  ASSERT_TRUE(dialog.Create(nullptr, false));
  const wxSize size = dialog.GetWindow()->GetClientSize();
  const wxFont font = dialog.GetWindow()->GetFont();

  DialogFontScaler scaler;
  // This id is not in the table, so neither the size nor the font may change.
  scaler.Apply(dialog.GetWindow(), 424242, 96.0, table);
  EXPECT_FALSE(scaler.IsBound());
  EXPECT_EQ(dialog.GetWindow()->GetClientSize(), size);
  EXPECT_EQ(dialog.GetWindow()->GetFont(), font);
}

TEST(DialogFontScalerTest, ApplyingAgainRestoresTheFirstDialog) {
  const res::DialogTemplate first = MakeTemplate(9104, 8, 400, L"MS Shell Dlg");
  const res::DialogTemplate second = MakeTemplate(9105, 12, 700, L"Arial");
  const res::TemplateTable table({&first, &second});
  CPopupDialog dialog1(first);
  CPopupDialog dialog2(second);
  ASSERT_TRUE(dialog1.Create(nullptr, false));
  ASSERT_TRUE(dialog2.Create(nullptr, false));
  const wxFont previous1 = dialog1.GetWindow()->GetFont();

  DialogFontScaler scaler;
  scaler.Apply(dialog1.GetWindow(), first.id, 144.0, table);
  EXPECT_NE(dialog1.GetWindow()->GetFont(), previous1);
  // Binding to the second dialog first gives the first one back its previous font; the scaler
  // holds one dialog at a time.
  scaler.Apply(dialog2.GetWindow(), second.id, 96.0, table);
  EXPECT_EQ(dialog1.GetWindow()->GetFont(), previous1);
  EXPECT_EQ(dialog2.GetWindow()->GetFont(), scaler.GetScaledFont());
}

TEST(DialogFontScalerTest, AFaceNameIsCutTo31Characters) {
  const std::wstring longFace = L"Abcdefghijklmnopqrstuvwxyz Face Name Too Long";
  const res::DialogTemplate t = MakeTemplate(9106, 8, 400, longFace.c_str());
  const res::TemplateTable table({&t});
  CPopupDialog dialog(t);
  ASSERT_TRUE(dialog.Create(nullptr, false));
  DialogFontScaler scaler;
  scaler.Apply(dialog.GetWindow(), t.id, 96.0, table);
  // The 45-character name keeps its first 31 characters, which end just after "Face".
  EXPECT_EQ(scaler.GetScaledFont().GetFaceName().ToStdWstring(), longFace.substr(0, 31));
}
