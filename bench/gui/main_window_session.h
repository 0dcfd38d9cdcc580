#pragma once

#include <wx/modalhook.h>

#include <chrono>
#include <memory>

class CKeywardDlg;

// The main window in the bench's own process, as the holder meets it, and what the benches of the main
// window share.
namespace uibench {

// The configuration's news text: the ticker scrolls it in every window and program the benches start.
inline constexpr char kTickerConfig[] =
    "ID04=Th\u00f4ng b\u00e1o: gia h\u1ea1n ch\u1ee9ng th\u01b0 s\u1ed1 tr\u01b0\u1edbc ng\u00e0y h\u1ebft h\u1ea1n\r\n";

// The synchronisation after an insertion may ask the user; nobody is there, so every question is
// answered with Cancel at once, without its window.
class CancelEveryModal : public wxModalDialogHook {
 protected:
  int Enter(wxDialog*) override;
  void Exit(wxDialog*) override {}
};

// A main window up as the holder meets it: shown, its timer has made what it makes ahead (the pages the
// tree shows), and its slot watcher is the only worker, or the limit has passed. The module must be loaded.
void OpenWindow(std::unique_ptr<CKeywardDlg>& dlg, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Ends the window (if any) and the module's use, as the process does before it ends.
void CloseWindowAndModule(std::unique_ptr<CKeywardDlg>& dlg);

// The same, and the module loaded afresh for the next window, so that no watcher of a window before
// waits on the slots.
void CloseWindowAndReloadModule(std::unique_ptr<CKeywardDlg>& dlg);

}  // namespace uibench
