/*
 * Puts a dialog template's font, made for the given dpi, on a dialog and lays it out in that
 * font's base units, keeping the old font so Restore (also run by the destructor) can give it
 * back.
 */
#include "ui/dialog_font_scaler.h"

#include "core/log.h"
#include "ui/window_frame.h"

DialogFontScaler::~DialogFontScaler() { Restore(); }

template <class Fn>
void DialogFontScaler::ForEachMatchedControl(const res::DialogTemplate& dialogTemplate, Fn fn) const {
  const wxWindowList& children = m_dialog->GetChildren();
  auto next = children.begin();
  for (const res::ControlTemplate& control : dialogTemplate.controls) {
    while (next != children.end() && ui::GetDlgCtrlID(*next) != control.id) ++next;
    if (next == children.end()) return;
    fn(control, *next);
    ++next;
  }
}

void DialogFontScaler::Apply(wxWindow* dialog, int templateId, double dpi, const res::TemplateSource& source) {
  // Restoring first means m_previousFont is read from an unscaled dialog.
  if (IsBound()) Restore();
  const res::DialogTemplate* dialogTemplate = source.Find(templateId);
  if (!dialog || !dialogTemplate) {
    WriteLog("DialogFontScaler: no template %d", templateId);
    return;
  }
  m_templateId = templateId;
  m_source = &source;
  m_dialog = dialog;

  m_scaledFont = ui::MakeTemplateFont(*dialogTemplate, dpi);
  m_previousFont = dialog->GetFont();
  dialog->SetFont(m_scaledFont);
  // Base units come from the scaled font, so the DLU conversions below follow it.
  m_baseUnits = ui::MeasureBaseUnits(m_scaledFont);

  ui::ResizeClient(*dialog, wxSize(ui::DluToPixelsX(dialogTemplate->cx, m_baseUnits),
                                   ui::DluToPixelsY(dialogTemplate->cy, m_baseUnits)));
  ForEachMatchedControl(*dialogTemplate, [this](const res::ControlTemplate& control, wxWindow* item) {
    ui::PlaceTemplateControl(item, ui::DluToPixels(control.x, control.y, control.cx, control.cy, m_baseUnits));
    item->SetFont(m_scaledFont);
  });
}

void DialogFontScaler::Restore() {
  if (!IsBound()) return;
  m_dialog->SetFont(m_previousFont);
  // A template the source no longer finds leaves its controls scaled.
  if (const res::DialogTemplate* dialogTemplate = m_source->Find(m_templateId)) {
    ForEachMatchedControl(*dialogTemplate, [this](const res::ControlTemplate&, wxWindow* item) {
      item->SetFont(m_previousFont);
      item->Refresh();
    });
  }
  // Unbinds, so a second Restore does nothing.
  m_dialog = nullptr;
  m_scaledFont = wxNullFont;
  m_previousFont = wxNullFont;
}
