#pragma once

#include <wx/window.h>
#include <wx/weakref.h>

#include <functional>

// The user's input held back from a window while work for it goes on. UI thread only.
namespace ui {

// Keeps the user's clicks, wheel turns and keys from a top-level window and the controls in it while at
// least one block on it exists, without the greyed look (and the restyling and repainting) of disabling
// it. What the program does to the window goes on as before, and windows of their own (a message box or
// dialog owned by it, the wait window) take input as usual. A control of the window that holds the mouse
// for a press lets go of it when the first block comes. A close asked meanwhile (the close box) is held,
// not lost: the listener hears of it once the event in hand is done, and the window is asked to close
// again once its last block has ended.
class InputBlock {
 public:
  // Blocks the top-level window of `window`; nothing when it is null.
  explicit InputBlock(wxWindow* window);
  ~InputBlock();
  InputBlock(const InputBlock&) = delete;
  InputBlock& operator=(const InputBlock&) = delete;

 private:
  wxWeakRef<wxWindow> m_window;
};

// Whether input to this window (or the controls in it) is held back now.
bool IsInputBlocked(const wxWindow* window);

// Hears of each close held on a blocked top-level window, once the event that asked it is done; one
// listener for the program (an empty function: none).
void SetHeldCloseListener(std::function<void(wxWindow& window)> listener);

}  // namespace ui
