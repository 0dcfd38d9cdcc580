#include "ui/thin_frame.h"

#include <gtk/gtk.h>
#include <wx/settings.h>

#include <string>

#include "ui/colour.h"

namespace ui {

COLORREF ThinFrameColour() { return ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)); }

void ShowThinFrame(wxWindow* control) {
  // A one-line entry is its own frame; a multi-line edit or a tree sits in a scrolled window that
  // draws the frame around it.
  auto* widget = static_cast<GtkWidget*>(control->GetHandle());
  if (!widget) return;
  const std::string colour = ToWxColour(ThinFrameColour()).GetAsString(wxC2S_HTML_SYNTAX).ToStdString();
  const std::string css = "entry, entry:focus, scrolledwindow { border: 1px solid " + colour +
                          "; border-radius: 0; box-shadow: none; outline-width: 0; }";
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

}  // namespace ui
