/*
 * Hears close requests through a GTK emission hook on the widget class's delete-event signal,
 * which runs for the request of every widget. HearCloseRequest keeps only those aimed at the
 * watched window's widget. The Watched state lives on the heap so that its address can serve as
 * the hook's data, and the destructor removes the hook. A window with no native handle gets
 * neither state nor hook.
 */
#include "ui/close_request_watch.h"

#include <wx/weakref.h>

#include <gtk/gtk.h>

namespace ui {

struct CloseRequestWatch::Watched {
  wxWeakRef<wxWindow> window;
  std::function<void()> onCloseAsked;
  GtkWidget* widget = nullptr;
  guint signal = 0;
  gulong hook = 0;
};

namespace {

// Called for the close request of every window, before the window's own handlers, which may stop it.
gboolean HearCloseRequest(GSignalInvocationHint*, guint valueCount, const GValue* values, gpointer data) {
  const auto* watched = static_cast<const CloseRequestWatch::Watched*>(data);
  // The first value is the widget the signal is emitted on. The weak reference turns the hook
  // silent once the window is destroyed.
  if (valueCount > 0 && g_value_peek_pointer(&values[0]) == watched->widget && watched->window) {
    watched->onCloseAsked();
  }
  return TRUE;  // stays for the next request
}

}  // namespace

CloseRequestWatch::CloseRequestWatch(wxWindow& topLevel, std::function<void()> onCloseAsked) {
  GtkWidget* widget = topLevel.GetHandle();
  if (!widget) return;
  m_watched = std::make_unique<Watched>();
  m_watched->window = &topLevel;
  m_watched->onCloseAsked = std::move(onCloseAsked);
  m_watched->widget = widget;
  // The signal is looked up on GTK_TYPE_WIDGET, so the hook hears every widget and leaves the
  // filtering to HearCloseRequest.
  m_watched->signal = g_signal_lookup("delete-event", GTK_TYPE_WIDGET);
  m_watched->hook =
      g_signal_add_emission_hook(m_watched->signal, 0, HearCloseRequest, m_watched.get(), nullptr);
}

CloseRequestWatch::~CloseRequestWatch() {
  if (m_watched) g_signal_remove_emission_hook(m_watched->signal, m_watched->hook);
}

}  // namespace ui
