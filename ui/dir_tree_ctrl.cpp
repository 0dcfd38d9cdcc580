#include "ui/dir_tree_ctrl.h"

#include <wx/imaglist.h>
#include <wx/settings.h>

#include <memory>
#include <set>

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
  if (style & TVS_SINGLEEXPAND) {
    Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event) {
      ExpandOnlySelectedBranch();
      event.Skip();
    });
  }
}

void CDirTreeCtrl::ExpandOnlySelectedBranch() {
  const wxTreeItemId selected = GetSelection();
  if (!selected.IsOk()) return;
  std::set<wxTreeItemId::Type> path;
  for (wxTreeItemId item = selected; item.IsOk(); item = GetItemParent(item)) path.insert(item.GetID());
  if (ItemHasChildren(selected)) Expand(selected);
  std::vector<wxTreeItemId> open{GetRootItem()};
  while (!open.empty()) {
    const wxTreeItemId item = open.back();
    open.pop_back();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie)) {
      if (!ItemHasChildren(child)) continue;
      if (path.contains(child.GetID())) {
        open.push_back(child);
      } else if (IsExpanded(child)) {
        Collapse(child);
      }
    }
  }
}

void CDirTreeCtrl::SetStateImages(const wxSize& size, const std::vector<int>& bitmapIds, COLORREF maskColour) {
  auto images = std::make_unique<wxImageList>(size.x, size.y, true, static_cast<int>(bitmapIds.size()));
  for (int id : bitmapIds) {
    wxBitmap bitmap = ui::LoadBitmapResource(id);
    if (!bitmap.IsOk()) continue;
    images->Add(bitmap, ui::ToWxColour(maskColour));
  }
  AssignStateImageList(images.release());
  KeepFixedItemHeight();
}

void CDirTreeCtrl::SetItemStateImage(const wxTreeItemId& item, int stateImage) {
  SetItemState(item, stateImage == 0 ? wxTREE_ITEMSTATE_NONE : stateImage);
}

int CDirTreeCtrl::GetItemStateImage(const wxTreeItemId& item) const {
  const int state = GetItemState(item);
  return state == wxTREE_ITEMSTATE_NONE ? 0 : state;
}

void CDirTreeCtrl::DeleteAllItems() { DeleteChildren(GetRootItem()); }

bool CDirTreeCtrl::Enable(bool enable) {
  const bool changed = wxTreeCtrl::Enable(enable);
  if (changed) ShowTextColour();
  return changed;
}

bool CDirTreeCtrl::SetForegroundColour(const wxColour& colour) {
  m_textColour = colour;
  ShowTextColour();
  return true;
}

void CDirTreeCtrl::ShowTextColour() {
  const wxColour enabled = m_textColour.IsOk() ? m_textColour : GetDefaultAttributes().colFg;
  wxTreeCtrl::SetForegroundColour(IsThisEnabled() ? enabled : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
  Refresh();
}

void CDirTreeCtrl::SetItemHeight(int height) {
  m_fixedItemHeight = height;
  KeepFixedItemHeight();
}

bool CDirTreeCtrl::SetFont(const wxFont& font) {
  const bool changed = wxTreeCtrl::SetFont(font);
  KeepFixedItemHeight();
  return changed;
}

void CDirTreeCtrl::KeepFixedItemHeight() {
  if (m_fixedItemHeight <= 0 || m_lineHeight == m_fixedItemHeight) return;
  m_lineHeight = m_fixedItemHeight;
  m_dirty = true;
  Refresh();
}
