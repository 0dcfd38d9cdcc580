#pragma once

namespace ui {

// Starts the toolkit's read of the machine's font configuration (every configuration file and font
// cache), which it does on a thread of its own once its font map is first made, and which the UI
// thread then waits for at its first use of a font. Made first thing, the map's read runs beside the
// program's start (the module, the language file, the toolkit's start and theme) instead of holding up
// the first window's first font. UI thread, before the toolkit starts.
void StartReadingFontConfiguration();

}  // namespace ui
