// Every dialog template of the program, in English and in Vietnamese, built with the fonts the program
// sets: each text fits its control, each control stays in the client area, no two shown controls cover
// each other, and the tree's items are readable without scrolling. Each failure names what to mend.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/lang_text.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/pages/template_layout.h"
#include "ui/dir_tree_ctrl.h"
#include "ui/fonts.h"

namespace {

struct LanguageCase {
  const char* name;
  std::wstring_view file;
};

const LanguageCase kLanguages[] = {
    {"English", kEnglishLanguageFile},
    {"Vietnamese", kVietnameseLanguageFile},
};

// The main window's navigation tree.
constexpr int kMainWindowTemplate = 102;
constexpr int kTreeId = 103;

class TemplateLayoutTest : public testing::TestWithParam<LanguageCase> {
 protected:
  // The text of a key in the language of the case, whatever language the process has installed.
  std::wstring Text(const wchar_t* key) { return language.Lookup(GetParam().file, key); }

  LanguageText language;
  gui_test::ScratchWindow window{gui_test::ScratchWindow::Role::MainWindow, wxSize(1000, 700)};
};

TEST_P(TemplateLayoutTest, EveryTemplateHoldsItsTexts) {
  ASSERT_FALSE(Text(L"1=").empty()) << "no language file " << GetParam().name;
  for (const int id : res::ProgramTemplates().Ids()) {
    page_test::TemplatePage page(*res::FindDialogTemplate(id));
    ASSERT_TRUE(page.Create(window.panel())) << id;
    const auto faults = page_test::CheckTemplateLayout(page, GetParam().name, [this](const wchar_t* key) { return Text(key); });
    for (const page_test::LayoutFault& fault : faults) ADD_FAILURE() << page_test::Describe(fault);
  }
}

// Every text the main window's tree can show, as it shows them: bold in the title font, with the state
// images of the tree (branches with their own, 16 x 24).
TEST_P(TemplateLayoutTest, TreeItemsAreReadableWithoutScrolling) {
  page_test::TemplatePage page(*res::FindDialogTemplate(kMainWindowTemplate));
  ASSERT_TRUE(page.Create(window.panel()));
  page.ShowWindow(true);
  auto* tree = page.GetItem<CDirTreeCtrl>(kTreeId);
  ASSERT_NE(tree, nullptr);
  tree->SetFont(ui::MakeTitleFont());
  tree->SetStateImages(wxSize(16, 24), {2013, 2013, 2014, 2017, 2015, 2016}, 0x0000FF);

  const struct Branch {
    const wchar_t* key;
    int stateImage;
    std::vector<const wchar_t*> leaves;
  } branches[] = {
      {L"1=", 1, {L"260=", L"38=", L"2=", L"26=", L"300=", L"352="}},
      {L"3=", 2, {L"239=", L"40=", L"244=", L"46=", L"45=", L"12="}},
      {L"4=", 4, {}},
      {L"5=", 5, {}},
  };
  for (const Branch& branch : branches) {
    const wxTreeItemId item = tree->AppendItem(tree->GetRootItem(), Text(branch.key));
    tree->SetItemStateImage(item, branch.stateImage);
    tree->SetItemBold(item);
    for (const wchar_t* leaf : branch.leaves) tree->AppendItem(item, Text(leaf));
    tree->Expand(item);
  }
  gui_test::PumpEvents();

  for (const page_test::LayoutFault& fault : page_test::CheckTreeItems(tree, kMainWindowTemplate, GetParam().name)) {
    ADD_FAILURE() << page_test::Describe(fault);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, TemplateLayoutTest, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

}  // namespace
