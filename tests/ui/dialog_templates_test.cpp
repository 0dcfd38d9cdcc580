// Checks every dialog template of res/dialogs/ for the mistakes a table can hold.
#include <gtest/gtest.h>

#include <set>

#include "res/dialog_template.h"
#include "res/images.h"

namespace {

std::vector<const res::DialogTemplate*> AllTemplates() {
  std::vector<const res::DialogTemplate*> all;
  // Each id is looked up again through FindDialogTemplate, so an id without a template shows up as
  // a null that the first test catches.
  for (int id : res::ProgramTemplates().Ids()) all.push_back(res::FindDialogTemplate(id));
  return all;
}

}  // namespace

TEST(DialogTemplatesTest, EachTemplateIsFoundByItsOwnId) {
  ASSERT_FALSE(AllTemplates().empty());
  for (const res::DialogTemplate* t : AllTemplates()) {
    ASSERT_NE(t, nullptr);
    EXPECT_GT(t->id, 0);
    EXPECT_EQ(res::FindDialogTemplate(t->id), t);
  }
  // A negative id finds no template.
  EXPECT_EQ(res::FindDialogTemplate(-5), nullptr);
}

TEST(DialogTemplatesTest, ControlsHaveDistinctIdsAndFitTheirDialog) {
  for (const res::DialogTemplate* t : AllTemplates()) {
    SCOPED_TRACE(t->id);
    EXPECT_GT(t->cx, 0);
    EXPECT_GT(t->cy, 0);
    std::set<int> ids;
    for (const res::ControlTemplate& c : t->controls) {
      // -1 marks a control without an id of its own, and such ids may repeat; every other id must
      // be unique.
      if (c.id != -1) {
        EXPECT_TRUE(ids.insert(c.id).second) << "id " << c.id << " twice";
      }
      EXPECT_GE(c.x, 0) << c.id;
      EXPECT_GE(c.y, 0) << c.id;
      // A control may reach one unit past the dialog's edge.
      EXPECT_LE(c.x + c.cx, t->cx + 1) << c.id;
      const bool comboList = c.kind == res::ControlKind::ComboBox || c.kind == res::ControlKind::FlatComboBox;
      if (!comboList) {  // a combo's height holds its list
        EXPECT_LE(c.y + c.cy, t->cy + 1) << c.id;
      }
    }
  }
}

TEST(DialogTemplatesTest, PicturesNameImagesThatExist) {
  for (const res::DialogTemplate* t : AllTemplates()) {
    for (const res::ControlTemplate& c : t->controls) {
      if (c.kind != res::ControlKind::Picture) continue;
      // The type bits of the picture's style decide whether the image is looked up as an icon or
      // as a bitmap.
      const auto kind = (c.style & SS_TYPEMASK) == SS_ICON ? res::ImageKind::Icon : res::ImageKind::Bitmap;
      EXPECT_FALSE(res::FindImage(kind, c.image).empty()) << t->id << " control " << c.id;
    }
  }
}

TEST(DialogTemplatesTest, TheProgramsImagesAreThere) {
  EXPECT_FALSE(res::FindImage(res::ImageKind::Icon, 128).empty());
  for (int id : {138, 2002, 2003, 2004, 2006, 2008, 2009, 2013, 2014, 2015, 2016, 2017, 2018, 2019}) {
    EXPECT_FALSE(res::FindImage(res::ImageKind::Bitmap, id).empty()) << id;
  }
  // Id 128 is found as an icon but not as a bitmap, so lookup depends on the kind as well as the
  // id.
  EXPECT_TRUE(res::FindImage(res::ImageKind::Bitmap, 128).empty());
}
