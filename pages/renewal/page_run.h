#pragma once

#include <optional>

#include "ui/dialog.h"

// The one run that a renewal page carries out at a time, started from its confirm button and ended by
// the run itself: the page's run (CDialog::BeginRun), held by the page. While it goes on the button is
// disabled, a second start is refused however the button is pressed (a click, Enter, a command) and the
// user's input to the page and the main window is held back; the page's own ways of closing (Cancel,
// Escape, the close box) wait for it, while the token's removal still ends the page. Every showing of
// the page starts with none. UI thread only.
class PageRun {
 public:
  PageRun(CDialog& page, int buttonId) : m_page(page), m_buttonId(buttonId) {}

  // Marks a run begun and disables the button; false, with nothing changed, while one goes on.
  bool Begin();
  // Marks the run ended and enables the button again. A run calls it through the window handle it
  // took as it began, so that a run of an earlier showing never ends a later one's.
  void End();
  bool IsGoingOn() const { return m_page.IsRunGoingOn(); }
  // A new showing of the page: no run goes on in it.
  void Reset() { m_run.reset(); }

 private:
  CDialog& m_page;
  int m_buttonId;
  std::optional<CDialog::RunHold> m_run;
};
