#pragma once

#include <wx/timer.h>
#include <wx/treectrl.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/tree_node.h"
#include "ui/win_types.h"

// The tree of the main window and the certificate page: a tree with state images and bold items (a
// click on a state image leaves it as it is), its expand buttons the theme's, drawn as pictures
// (ui/tree_buttons.h). Its items hang under a hidden root, so that several items can stand at the
// top; DeleteAllItems empties the tree and keeps that root. With TVS_SINGLEEXPAND the selected item's
// branch is the one open: a selected item with children opens, and every other open branch closes.
// Disabled, it draws its items in the disabled text colour (the generic tree would keep them black,
// and the window would look alive while it ignores every click).
class CDirTreeCtrl : public wxTreeCtrl {
 public:
  // style: the template's TVS_ bits.
  CDirTreeCtrl(wxWindow* parent, int id, const wxRect& place, std::uint32_t style);
  ~CDirTreeCtrl() override;

  // The state images, bitmap resources in this order, each with the mask colour transparent; state
  // image n is the n-th bitmap (n from 0), and state image 0 means none. The same images again keep
  // the list the tree has.
  void SetStateImages(const wxSize& size, const std::vector<int>& bitmapIds, COLORREF maskColour);
  void SetItemStateImage(const wxTreeItemId& item, int stateImage);
  int GetItemStateImage(const wxTreeItemId& item) const;

  // Empties the tree and fills it with the nodes, then runs `filled`. The nodes go in a slice at a time,
  // about a millisecond of work each, the first after the toolkit's next frame, the rest on the next
  // turns of the event loop, with the tree frozen until the last: a long list never holds the UI
  // thread, and the tree repaints once. A later Fill or
  // DeleteAllItems drops what is left of one in hand (its `filled` does not run).
  void Fill(std::vector<ui::TreeNode> nodes, std::function<void()> filled = {});
  bool IsFilling() const { return m_fill != nullptr; }
  // The tag of a filled item; -1 when it has none.
  int GetItemTag(const wxTreeItemId& item) const;

  void DeleteAllItems() override;
  bool Enable(bool enable = true) override;
  bool SetForegroundColour(const wxColour& colour) override;

  // The height of every row in pixels, as the tree computes it from its font and images until
  // SetItemHeight fixes it; a fixed height stays through later fonts and image lists.
  int GetItemHeight() const { return m_lineHeight; }
  void SetItemHeight(int height);
  bool SetFont(const wxFont& font) override;

 protected:
  bool TryBefore(wxEvent& event) override;

 private:
  // How long one slice of a Fill may take before the event loop has its turn.
  static constexpr std::chrono::milliseconds kFillSlice{1};

  struct FillInHand {
    std::vector<ui::TreeNode> nodes;
    std::size_t next = 0;
    std::vector<wxTreeItemId> lastAtLevel;  // the last item put in at each level so far
    std::function<void()> filled;
    bool frozen = false;  // from the first slice on
  };

  void ContinueFill();
  void AppendNode(const ui::TreeNode& node, std::vector<wxTreeItemId>& lastAtLevel);
  void DropFill();
  void ExpandOnlySelectedBranch();
  void ShowTextColour();
  void KeepFixedItemHeight();
  void KeepLinePen();

  struct StateImages {
    wxSize size;
    std::vector<int> bitmapIds;
    COLORREF maskColour = 0;
    bool operator==(const StateImages&) const = default;
  };

  const bool m_singleExpand;  // TVS_SINGLEEXPAND
  wxColour m_textColour;      // the enabled text colour; invalid: the default
  int m_fixedItemHeight = 0;  // 0: the tree's own
  StateImages m_stateImages;  // the state image list the tree holds; no ids: none
  std::unique_ptr<FillInHand> m_fill;  // while a Fill goes on
  unsigned m_fillsBegun = 0;           // tells a fill's first slice whether its fill is still the one in hand
  wxTimer m_fillTimer;                 // the next slice's turn
};
