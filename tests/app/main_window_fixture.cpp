/*
 * Helpers that drive the main window modelessly from the test's own event loop. Open loads the
 * module, creates the window and pumps events until the slot watcher has started. The wait helpers
 * pump until the dialog's token fields and the worker count settle, and the tree helpers read the
 * window's tree control. Every helper dereferences dlg, so Open must run first. The destructor
 * drops the window, finalises the module and then waits for the workers.
 */
#include "tests/app/main_window_fixture.h"

#include <chrono>
#include <functional>
#include <utility>

#include "core/lang_text.h"
#include "tests/gui_support/event_pump.h"
#include "token/p11_session.h"
#include "ui/dir_tree_ctrl.h"
#include "ui/worker_threads.h"

using gui_test::PumpUntil;

std::wstring Text(const wchar_t* key) { return LangText(key); }

MainWindowTest::MainWindowTest(std::string issuingCaPem) : world(std::move(issuingCaPem)) {
  // Cleared so that each test starts with no active slot name.
  g_activeSlotName.clear();
}

MainWindowTest::~MainWindowTest() {
  dlg.reset();
  P11Finalize();  // ends the watcher's wait
  EXPECT_TRUE(ui::WaitForWorkers(gui_test::kConditionLimit));
  gui_test::PumpEvents();
}

void MainWindowTest::Open() {
  ASSERT_EQ(P11LoadModule(), 1);
  dlg = std::make_unique<CKeywardDlg>();
  ASSERT_TRUE(dlg->Create(nullptr, true));
  ASSERT_TRUE(PumpUntil([this] { return dlg->m_bSlotThreadStarted; }));
}

bool MainWindowTest::WaitForToken() {
  return PumpUntil([this] {
    return dlg->m_bTokenPresent && dlg->m_nTokenState == 3 && !dlg->m_strTokenSerial.empty() &&
           ui::RunningWorkerCount() == 1;  // the watcher alone
  });
}

bool MainWindowTest::WaitForNoToken() {
  return PumpUntil([this] { return !dlg->m_bTokenPresent && ui::RunningWorkerCount() == 1; });
}

std::vector<std::wstring> MainWindowTest::TreeLines() const {
  std::vector<std::wstring> lines;
  // Held in a std::function so that the lambda can call itself for each child.
  const std::function<void(const wxTreeItemId&, int)> walk = [&](const wxTreeItemId& parent, int depth) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = dlg->m_tree->GetFirstChild(parent, cookie); item.IsOk();
         item = dlg->m_tree->GetNextChild(parent, cookie)) {
      // Indentation is two blanks per level, so an item at depth 2 starts with four spaces.
      std::wstring line(2 * depth, L' ');
      line += dlg->m_tree->GetItemText(item).ToStdWstring();
      // A state image of 0 means none, so it adds no suffix.
      if (const int state = dlg->m_tree->GetItemStateImage(item); state != 0) line += L" [" + std::to_wstring(state) + L"]";
      if (dlg->m_tree->IsBold(item)) line += L" *";
      lines.push_back(line);
      walk(item, depth + 1);
    }
  };
  walk(dlg->m_tree->GetRootItem(), 0);
  return lines;
}

wxTreeItemId MainWindowTest::FindItem(const std::wstring& text) const {
  // Searches depth-first with a stack, so with duplicate texts the match found may not be the
  // first one shown.
  std::vector<wxTreeItemId> open{dlg->m_tree->GetRootItem()};
  while (!open.empty()) {
    const wxTreeItemId parent = open.back();
    open.pop_back();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = dlg->m_tree->GetFirstChild(parent, cookie); item.IsOk();
         item = dlg->m_tree->GetNextChild(parent, cookie)) {
      if (dlg->m_tree->GetItemText(item).ToStdWstring() == text) return item;
      open.push_back(item);
    }
  }
  // Returns an invalid id when no item has the text.
  return {};
}

void MainWindowTest::Select(const wchar_t* key) {
  const wxTreeItemId item = FindItem(Text(key));
  ASSERT_TRUE(item.IsOk()) << "no item " << Text(key);
  dlg->m_tree->SelectItem(item);
  // Pumps events so that the selection's handlers have shown their page before the caller checks
  // it.
  gui_test::PumpEvents();
}

std::wstring MainWindowTest::SelectedText() const {
  const wxTreeItemId item = dlg->m_tree->GetSelection();
  return item.IsOk() ? dlg->m_tree->GetItemText(item).ToStdWstring() : std::wstring();
}
