#pragma once

// A toolkit assertion (the toolkit's check of how the program uses it) is the program's fault and none
// of the holder's business: it is written to the log and the program goes on, where the toolkit would
// stop it with a dialog whose Stop button ends the program. Set before the toolkit starts, so that
// none reaches the holder; the tests put in a handler of their own that fails the test instead.
namespace ui {

void LogToolkitAssertions();

}  // namespace ui
