#pragma once

#include "ui/input_block.h"

class wxWindow;

// The application's main window (what the dialogs call the main window of the program), the counted
// disabling of it while wait windows stand, and the holding back of the user's input to it. UI thread
// only.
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

// The user's input held back from the main window (InputBlock), for the moment before a wait window
// shows.
class MainWindowInputBlock : public InputBlock {
 public:
  MainWindowInputBlock() : InputBlock(GetMainWindow()) {}
};

}  // namespace ui
