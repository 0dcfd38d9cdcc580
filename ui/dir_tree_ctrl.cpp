#include "ui/dir_tree_ctrl.h"

#include <wx/imaglist.h>

#include <memory>

#include "res/dialog_styles.h"
#include "ui/colour.h"
#include "ui/resources.h"

namespace {

long TreeStyle(std::uint32_t style) {
  long wxStyle = wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_SIMPLE;
  wxStyle |= (style & TVS_HASBUTTONS) ? wxTR_HAS_BUTTONS : wxTR_NO_BUTTONS;
  if (!(style & TVS_HASLINES)) wxStyle |= wxTR_NO_LINES;
  if (style & TVS_LINESATROOT) wxStyle |= wxTR_LINES_AT_ROOT;
  return wxStyle;
}

}  // namespace

CDirTreeCtrl::CDirTreeCtrl(wxWindow* parent, int id, const wxRect& place, std::uint32_t style)
    : wxTreeCtrl(parent, id, place.GetPosition(), place.GetSize(), TreeStyle(style)) {
  AddRoot(wxEmptyString);
}

void CDirTreeCtrl::SetStateImages(const wxSize& size, const std::vector<int>& bitmapIds, COLORREF maskColour) {
  auto images = std::make_unique<wxImageList>(size.x, size.y, true, static_cast<int>(bitmapIds.size()));
  for (int id : bitmapIds) {
    wxBitmap bitmap = ui::LoadBitmapResource(id);
    if (!bitmap.IsOk()) continue;
    images->Add(bitmap, ui::ToWxColour(maskColour));
  }
  AssignStateImageList(images.release());
}

void CDirTreeCtrl::SetItemStateImage(const wxTreeItemId& item, int stateImage) {
  SetItemState(item, stateImage == 0 ? wxTREE_ITEMSTATE_NONE : stateImage);
}

int CDirTreeCtrl::GetItemStateImage(const wxTreeItemId& item) const {
  const int state = GetItemState(item);
  return state == wxTREE_ITEMSTATE_NONE ? 0 : state;
}

void CDirTreeCtrl::DeleteAllItems() { DeleteChildren(GetRootItem()); }
