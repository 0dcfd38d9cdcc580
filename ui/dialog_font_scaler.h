#pragma once

#include <wx/font.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "res/dialog_template.h"
#include "ui/dialog_units.h"

// Lays a dialog out again from its own template with the template's font made for a fixed resolution
// (96 dpi): the dialog's client size and every template control's place come from the template's
// dialog units and the base units of that font. Restore then gives the dialog and its template
// controls back the font they had before Apply. Controls are matched in creation order: the search
// for each item starts after the window found for the one before, so repeated ids (-1) match one
// after the other; a control the dialog no longer has ends the walk there.
class DialogFontScaler {
 public:
  DialogFontScaler() = default;
  ~DialogFontScaler();  // Restore
  DialogFontScaler(const DialogFontScaler&) = delete;
  DialogFontScaler& operator=(const DialogFontScaler&) = delete;

  // A template the source does not have leaves everything as it is (and the scaler unbound).
  void Apply(wxWindow* dialog, int templateId, double dpi,
             const res::TemplateSource& source = res::ProgramTemplates());
  void Restore();

  bool IsBound() const { return m_dialog != nullptr; }
  const wxFont& GetScaledFont() const { return m_scaledFont; }
  ui::BaseUnits GetBaseUnits() const { return m_baseUnits; }

 private:
  // Calls fn(control, item) for each template control matched in creation order.
  template <class Fn>
  void ForEachMatchedControl(const res::DialogTemplate& dialogTemplate, Fn fn) const;

  int m_templateId = 0;
  const res::TemplateSource* m_source = nullptr;
  wxWeakRef<wxWindow> m_dialog;
  wxFont m_scaledFont;
  wxFont m_previousFont;
  ui::BaseUnits m_baseUnits;
};
