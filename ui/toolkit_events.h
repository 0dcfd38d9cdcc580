#pragma once

namespace ui {

// The toolkit sends idle and update-UI events only to the windows that ask for them (none of the
// program's do): sent to every window after each event (25 times a second while the ticker scrolls),
// they would cost the idle window's thread more than its drawing, and every stretch of the UI thread a
// share. Once, at the start, before the first window.
void SendIdleAndUpdateEventsOnlyWhereAsked();

}  // namespace ui
