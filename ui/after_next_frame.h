#pragma once

#include <wx/window.h>

#include <functional>

namespace ui {

// Runs `then` on a turn of the UI thread after the toolkit has drawn its next frame of the window's
// top-level window. What a window shows at once is laid out and drawn in one frame, one long stretch
// of the UI thread; shown in steps a frame apart, each stretch stays short. Where the top-level window
// has no frame clock yet (not realised), `then` runs on the next turn.
void AfterNextFrame(wxWindow& window, std::function<void()> then);

}  // namespace ui
