#pragma once

#include <wx/imaglist.h>
#include <wx/window.h>

#include <memory>

namespace ui {

// A tree's expand buttons as pictures: the toolkit's own closed and open button, drawn by the theme
// once per program, in the order a generic tree asks its buttons' image list for them (closed, closed
// and selected, open, open and selected; the theme draws a selected item's button as any other).
//
// The theme draws a button from an icon file it loads the first time it draws that button: the icon
// theme's index and an SVG loader, tens of milliseconds of the UI thread in a fresh process. The first
// tree pays that as it is made, before its first frame, so that no frame shows a tree without its
// buttons; later paints only copy the pictures. The pictures keep the theme's look of that moment.
std::unique_ptr<wxImageList> TreeButtonPictures(wxWindow& tree);

}  // namespace ui
