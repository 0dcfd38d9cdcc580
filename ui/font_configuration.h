#pragma once

namespace ui {

// Starts the toolkit's read of the machine's font configuration (every configuration file and font
// cache), which it does on a thread of its own once its font map is first made, and which the UI
// thread then waits for at its first use of a font. Made as soon as the toolkit has started, the map's
// read runs beside the rest of the program's start (the module, the language file, the theme) instead
// of holding up the first window's first font. UI thread, once the toolkit's start has set the
// environment as it wants it (app/main.cpp): the read's thread looks variables up as it goes.
void StartReadingFontConfiguration();

}  // namespace ui
