#pragma once

#include <wx/window.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>

// A window as a worker carries it to its result: made on the UI thread, only copied by the worker,
// and read back on the UI thread, where it tells whether the window still lives.
namespace ui {

class LiveWindow {
 public:
  // UI thread.
  explicit LiveWindow(wxWindow* window) : m_window(std::make_shared<wxWeakRef<wxWindow>>(window)) {}

  // UI thread: the window while it lives, else nullptr.
  wxWindow* get() const { return m_window->get(); }

 private:
  friend void RunOnUiWhileAlive(const LiveWindow& window, std::function<void()> fn);

  std::shared_ptr<wxWeakRef<wxWindow>> m_window;
};

// From any thread, for the one result of a worker: runs fn later on the UI thread, and only while the
// window lives; the window is let go there, so that no copy the worker holds is left tracking it.
void RunOnUiWhileAlive(const LiveWindow& window, std::function<void()> fn);

}  // namespace ui
