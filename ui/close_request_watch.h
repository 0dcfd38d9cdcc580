#pragma once

#include <wx/window.h>

#include <functional>
#include <memory>

namespace ui {

// Hears the system ask a top-level window to close (its close box) while the watch stands, even while the
// window is disabled, as it is under a wait window: the toolkit's window then ignores the request, and a
// close asked during a run would be lost. The listener is called as the request comes, inside the
// toolkit's handling of it, before the window's own: it notes the request and acts on it later. UI thread
// only.
class CloseRequestWatch {
 public:
  CloseRequestWatch(wxWindow& topLevel, std::function<void()> onCloseAsked);
  ~CloseRequestWatch();
  CloseRequestWatch(const CloseRequestWatch&) = delete;
  CloseRequestWatch& operator=(const CloseRequestWatch&) = delete;

  struct Watched;

 private:
  std::unique_ptr<Watched> m_watched;
};

}  // namespace ui
