#pragma once

class wxWindow;

// The application's main window (what the dialogs call the main window of the program), the counted
// disabling of it while wait windows stand, and the counted holding back of the user's input to it.
// UI thread only.
namespace ui {

void SetMainWindow(wxWindow* window);

// The window set by SetMainWindow while it exists, else the application's top window (or nullptr).
wxWindow* GetMainWindow();

// Disables the main window while at least one disabler exists; the last one to go gives the window
// back the enabled state it had when the first one came.
class MainWindowDisabler {
 public:
  MainWindowDisabler();
  ~MainWindowDisabler();
  MainWindowDisabler(const MainWindowDisabler&) = delete;
  MainWindowDisabler& operator=(const MainWindowDisabler&) = delete;
};

// Keeps the user's clicks, wheel turns, keys and close box from the main window and the controls in it
// while at least one block exists, without the greyed look (and the restyling and repainting) of
// disabling it: for the moment before a wait window shows. What the program does to its windows goes on
// as before.
class MainWindowInputBlock {
 public:
  MainWindowInputBlock();
  ~MainWindowInputBlock();
  MainWindowInputBlock(const MainWindowInputBlock&) = delete;
  MainWindowInputBlock& operator=(const MainWindowInputBlock&) = delete;
};

}  // namespace ui
