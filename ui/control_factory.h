#pragma once

#include <functional>

#include <wx/gdicmn.h>
#include <wx/window.h>

#include "res/dialog_template.h"

// Makes the wx control of one template control, at its place in pixels, with the template id as its
// window id (a repeated -1 gets an id of its own from wx; GetDlgCtrlID still reads -1).
namespace ui {

using CustomControlMaker = std::function<wxWindow*(wxWindow* parent, const res::ControlTemplate&, const wxRect&)>;

// makeCustom makes the Custom kind; without it a Custom control is an empty area.
wxWindow* CreateTemplateControl(wxWindow* parent, const res::ControlTemplate& control, const wxRect& place,
                                const CustomControlMaker& makeCustom);

// True for the push buttons of a template (the ones Enter presses while they have the focus).
bool IsPushButton(const wxWindow* window);

}  // namespace ui
