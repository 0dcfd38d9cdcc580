/*
 * Turns one template control into a wx window by switching on its kind. The template's style bits
 * go to the control classes that read them, and are translated here for list views, pictures and
 * radio buttons. Each case returns a newly made child of the parent. A kind the switch does not
 * know is logged, and it becomes an empty borderless panel, as does a Custom control whose maker
 * declines. The caller always gets a window back.
 */
#include "ui/control_factory.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>

#include "core/log.h"
#include "ui/action_button.h"
#include "ui/bitmap_picture.h"
#include "ui/check_box.h"
#include "ui/color_edit.h"
#include "ui/combo_box.h"
#include "ui/dir_tree_ctrl.h"
#include "ui/label.h"
#include "ui/picture.h"
#include "ui/progress_ctrl.h"
#include "ui/resources.h"
#include "ui/static_text.h"
#include "ui/ticker.h"

namespace ui {
namespace {

using res::ControlKind;

// Every list view gets a simple border. LVS_REPORT picks the column view; otherwise the plain list
// layout is used.
long ListStyle(std::uint32_t style) {
  long wxStyle = wxBORDER_SIMPLE;
  wxStyle |= (style & LVS_REPORT) ? wxLC_REPORT : wxLC_LIST;
  if (style & LVS_SINGLESEL) wxStyle |= wxLC_SINGLE_SEL;
  if (style & LVS_NOCOLUMNHEADER) wxStyle |= wxLC_NO_HEADER;
  return wxStyle;
}

wxWindow* MakePicture(wxWindow* parent, int id, const res::ControlTemplate& control, const wxRect& place) {
  wxBitmap bitmap;
  // An icon is copied into a bitmap so that both picture styles reach CPicture the same way.
  if ((control.style & SS_TYPEMASK) == SS_ICON) {
    bitmap.CopyFromIcon(LoadIconResource(control.image));
  } else {
    bitmap = LoadBitmapResource(control.image);
  }
  // A resource that failed to load is passed on as wxNullBitmap, not as the invalid bitmap.
  return new CPicture(parent, id, bitmap.IsOk() ? bitmap : wxNullBitmap, place);
}

// A radio button starts a group when the template says so, and also after any control that is not one.
long RadioStyle(wxWindow* parent, std::uint32_t style) {
  if (style & WS_GROUP) return wxRB_GROUP;
  const wxWindowList& siblings = parent->GetChildren();
  // The parent's last child is the window made most recently under it. An empty parent, or a
  // previous window that is no radio button, starts a new group.
  return siblings.empty() || !dynamic_cast<wxRadioButton*>(siblings.GetLast()->GetData()) ? wxRB_GROUP : 0;
}

}  // namespace

wxWindow* CreateTemplateControl(wxWindow* parent, const res::ControlTemplate& control, const wxRect& place,
                                const CustomControlMaker& makeCustom) {
  // Template id -1 becomes wxID_ANY, so wx hands each such control a fresh id, and repeated -1
  // controls do not share one window id.
  const int id = control.id == -1 ? wxID_ANY : control.id;
  // A null template text gives an empty label.
  const wxString text(control.text ? control.text : L"");
  const wxPoint pos = place.GetPosition();
  const wxSize size = place.GetSize();
  switch (control.kind) {
    case ControlKind::Static: return new CStatic(parent, id, text, place, control.style);
    case ControlKind::Picture: return MakePicture(parent, id, control, place);
    case ControlKind::GroupBox: return new wxStaticBox(parent, id, text, pos, size);
    case ControlKind::PushButton:
      // An owner-drawn push button becomes a CActionButton; any other push button style makes a
      // plain wxButton.
      if ((control.style & BS_TYPEMASK) == BS_OWNERDRAW) return new CActionButton(parent, id, text, place);
      return new wxButton(parent, id, text, pos, size);
    case ControlKind::CheckBox: return new CCheckBox(parent, id, text, place, control.style);
    case ControlKind::RadioButton: return new wxRadioButton(parent, id, text, pos, size, RadioStyle(parent, control.style));
    case ControlKind::Edit: return new CColorEdit(parent, id, text, place, control.style);
    case ControlKind::ComboBox: return new CComboBox(parent, id, place, control.style);
    case ControlKind::FlatComboBox: return new CCJFlatComboBox(parent, id, place, control.style);
    case ControlKind::ListView: return new wxListCtrl(parent, id, pos, size, ListStyle(control.style));
    case ControlKind::TreeView: return new CDirTreeCtrl(parent, id, place, control.style);
    case ControlKind::Progress: return new CProgressCtrl(parent, id, place);
    case ControlKind::Label: return new CLabel(parent, id, text, place, control.style);
    case ControlKind::Ticker: return new CTicker(parent, id, place);
    case ControlKind::BitmapPicture: return new CBitmapPicture(parent, id, text, place, control.style);
    case ControlKind::Host: return new wxPanel(parent, id, pos, size, wxBORDER_NONE | wxTAB_TRAVERSAL);
    case ControlKind::Custom:
      if (makeCustom) {
        // A maker that returns null falls back to the same empty panel as a Custom control with no
        // maker.
        if (wxWindow* made = makeCustom(parent, control, place)) return made;
      }
      return new wxPanel(parent, id, pos, size, wxBORDER_NONE);
  }
  // Reached only when the kind holds a value that none of the switch's cases name.
  WriteLog("Unknown control kind in template control %d", control.id);
  return new wxPanel(parent, id, pos, size, wxBORDER_NONE);
}

bool IsPushButton(const wxWindow* window) {
  // Either a wx button or the owner-drawn CActionButton counts as a push button.
  return dynamic_cast<const wxButton*>(window) || dynamic_cast<const CActionButton*>(window);
}

}  // namespace ui
