#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/keyward_dlg.h"
#include "tests/app/app_world.h"

// The main window on the test world, made modeless (its modal run is the application's; the tests
// drive the window from their own loop). Closing it begins shutdown for good, so these tests leave the
// window by destroying it; the close path is tested in a process of its own.
class MainWindowTest : public testing::Test {
 protected:
  // issuingCaPem: the CA the world's service issues from (see AppWorld).
  explicit MainWindowTest(std::string issuingCaPem = {});
  ~MainWindowTest() override;

  // Loads the module, makes the window and waits until the configuration step has started the watcher.
  void Open();
  // Waits until a token is accepted, read and its work done.
  bool WaitForToken();
  bool WaitForNoToken();

  // The tree as lines: two blanks a level, the item's text, then " [state image]" and " *" for bold.
  std::vector<std::wstring> TreeLines() const;
  wxTreeItemId FindItem(const std::wstring& text) const;
  // Selects the item of the key's text (as a click would), handling the selection's events.
  void Select(const wchar_t* key);
  std::wstring SelectedText() const;

  AppWorld world;
  std::unique_ptr<CKeywardDlg> dlg;
};

// The language text of a key, as the tree shows it.
std::wstring Text(const wchar_t* key);
