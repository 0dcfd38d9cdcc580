#pragma once

#include <wx/treectrl.h>

#include <cstdint>
#include <vector>

#include "ui/win_types.h"

// The tree of the main window and the certificate page: a tree with state images and bold items (a
// click on a state image leaves it as it is). Its items hang under a hidden root, so that several items can
// stand at the top; DeleteAllItems empties the tree and keeps that root. With TVS_SINGLEEXPAND the
// selected item's branch is the one open: a selected item with children opens, and every other open
// branch closes. Disabled, it draws its items in the disabled text colour (the generic tree would
// keep them black, and the window would look alive while it ignores every click).
class CDirTreeCtrl : public wxTreeCtrl {
 public:
  // style: the template's TVS_ bits.
  CDirTreeCtrl(wxWindow* parent, int id, const wxRect& place, std::uint32_t style);

  // The state images, bitmap resources in this order, each with the mask colour transparent; state
  // image n is the n-th bitmap (n from 0), and state image 0 means none.
  void SetStateImages(const wxSize& size, const std::vector<int>& bitmapIds, COLORREF maskColour);
  void SetItemStateImage(const wxTreeItemId& item, int stateImage);
  int GetItemStateImage(const wxTreeItemId& item) const;

  void DeleteAllItems() override;
  bool Enable(bool enable = true) override;
  bool SetForegroundColour(const wxColour& colour) override;

  // The height of every row in pixels, as the tree computes it from its font and images until
  // SetItemHeight fixes it; a fixed height stays through later fonts and image lists.
  int GetItemHeight() const { return m_lineHeight; }
  void SetItemHeight(int height);
  bool SetFont(const wxFont& font) override;

 private:
  void ExpandOnlySelectedBranch();
  void ShowTextColour();
  void KeepFixedItemHeight();

  wxColour m_textColour;      // the enabled text colour; invalid: the default
  int m_fixedItemHeight = 0;  // 0: the tree's own
};
