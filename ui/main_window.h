#pragma once

class wxWindow;

// The application's main window (what the dialogs call the main window of the program), and the
// counted disabling of it while wait windows stand. UI thread only.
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

}  // namespace ui
