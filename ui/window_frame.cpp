#include "ui/window_frame.h"

#include <gtk/gtk.h>

#include "res/dialog_styles.h"

namespace ui {

long FrameStyle(std::uint32_t templateStyle) {
  long style = 0;
  if (templateStyle & WS_CAPTION) style |= wxCAPTION;
  if (templateStyle & WS_SYSMENU) style |= wxSYSTEM_MENU | wxCLOSE_BOX;
  // Without a caption the two bits name WS_GROUP and WS_TABSTOP, not boxes.
  if ((templateStyle & WS_CAPTION) && (templateStyle & WS_MINIMIZEBOX)) style |= wxMINIMIZE_BOX;
  if ((templateStyle & WS_CAPTION) && (templateStyle & WS_MAXIMIZEBOX)) style |= wxMAXIMIZE_BOX;
  if (templateStyle & WS_THICKFRAME) style |= wxRESIZE_BORDER;
  if (templateStyle & DS_SYSMODAL) style |= wxSTAY_ON_TOP;
  if (!(templateStyle & WS_CAPTION)) style |= wxBORDER_SIMPLE;
  return style;
}

bool IsFixedSize(std::uint32_t templateStyle) { return !(templateStyle & WS_THICKFRAME); }

void KeepPresentSize(wxTopLevelWindow& window) {
  const wxSize size = window.GetSize();
  window.SetSizeHints(size, size);
}

void ResizeClient(wxWindow& window, const wxSize& clientSize) {
  auto* frame = dynamic_cast<wxTopLevelWindow*>(&window);
  const bool held = frame && frame->GetMinSize().IsFullySpecified() && frame->GetMinSize() == frame->GetMaxSize();
  if (held) frame->SetSizeHints(wxDefaultSize, wxDefaultSize);
  window.SetClientSize(clientSize);
  if (held) KeepPresentSize(*frame);
}

void KeepFromMinimising(wxTopLevelWindow& window) {
  if (GtkWidget* widget = window.GetHandle(); widget && GTK_IS_WINDOW(widget)) {
    gtk_window_set_type_hint(GTK_WINDOW(widget), GDK_WINDOW_TYPE_HINT_TOOLBAR);
  }
}

void StandAbove(wxTopLevelWindow& window, wxWindow* owner) {
  GtkWidget* widget = window.GetHandle();
  GtkWidget* ownerWidget = owner ? owner->GetHandle() : nullptr;
  if (!widget || !ownerWidget || !GTK_IS_WINDOW(widget) || !GTK_IS_WINDOW(ownerWidget)) return;
  gtk_window_set_transient_for(GTK_WINDOW(widget), GTK_WINDOW(ownerWidget));
  // A window manager may keep a modal window above its plain transients (openbox does): above a modal
  // owner the window is marked modal too, for the window manager only, so the toolkit's input goes on.
  GdkWindow* ownerShown = gtk_widget_get_window(ownerWidget);
  gtk_widget_realize(widget);  // the toolkit sets the window's own hint when it makes the native window
  gdk_window_set_modal_hint(gtk_widget_get_window(widget), ownerShown && gdk_window_get_modal_hint(ownerShown));
}

void ShowAsPlainWindow(wxTopLevelWindow& window) {
  if (GtkWidget* widget = window.GetHandle(); widget && gtk_widget_get_window(widget)) {
    gdk_window_set_modal_hint(gtk_widget_get_window(widget), FALSE);
  }
}

void OfferTemplateBoxes(wxTopLevelWindow& window, std::uint32_t templateStyle) {
  if (!(templateStyle & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
    KeepFromMinimising(window);
  } else if (GtkWidget* widget = window.GetHandle(); widget && GTK_IS_WINDOW(widget)) {
    gtk_window_set_type_hint(GTK_WINDOW(widget), GDK_WINDOW_TYPE_HINT_NORMAL);
  }
}

}  // namespace ui
