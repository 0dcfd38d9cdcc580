#include "ui/after_next_frame.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "ui/ui_bridge.h"

namespace ui {
namespace {

struct WaitingStep {
  std::function<void()> then;
  gulong handler = 0;
};

// The frame's drawing has ended: the step runs on a later turn, not inside the frame.
void OnAfterPaint(GdkFrameClock* clock, gpointer data) {
  auto* step = static_cast<WaitingStep*>(data);
  RunOnUi(std::move(step->then));
  g_signal_handler_disconnect(clock, step->handler);  // frees the step, once the emission is over
}

// The handler's closure owned the step.
void FreeStep(gpointer data, GClosure*) { std::unique_ptr<WaitingStep> owned(static_cast<WaitingStep*>(data)); }

}  // namespace

void AfterNextFrame(wxWindow& window, std::function<void()> then) {
  wxWindow* topLevel = wxGetTopLevelParent(&window);
  GtkWidget* widget = topLevel ? topLevel->GetHandle() : nullptr;
  GdkFrameClock* clock = widget ? gtk_widget_get_frame_clock(widget) : nullptr;
  if (!clock) {
    RunOnUi(std::move(then));
    return;
  }
  auto step = std::make_unique<WaitingStep>(WaitingStep{std::move(then)});
  WaitingStep* connected = step.get();
  connected->handler = g_signal_connect_data(clock, "after-paint", G_CALLBACK(OnAfterPaint), step.release(),
                                             FreeStep, GConnectFlags{});
  // A frame comes even when nothing was changed that needs drawing.
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
}

}  // namespace ui
