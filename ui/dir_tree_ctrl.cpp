#include "ui/dir_tree_ctrl.h"

#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/weakref.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "res/dialog_styles.h"
#include "ui/after_next_frame.h"
#include "ui/colour.h"
#include "ui/resources.h"
#include "ui/tree_buttons.h"

namespace {

// What a filled item carries for its owner.
class ItemTag : public wxTreeItemData {
 public:
  explicit ItemTag(int value) : value(value) {}
  const int value;
};

long TreeStyle(std::uint32_t style) {
  long wxStyle = wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_SIMPLE;
  wxStyle |= (style & TVS_HASBUTTONS) ? wxTR_HAS_BUTTONS : wxTR_NO_BUTTONS;
  if (!(style & TVS_HASLINES)) wxStyle |= wxTR_NO_LINES;
  if (style & TVS_LINESATROOT) wxStyle |= wxTR_LINES_AT_ROOT;
  return wxStyle;
}

}  // namespace

CDirTreeCtrl::CDirTreeCtrl(wxWindow* parent, int id, const wxRect& place, std::uint32_t style)
    : wxTreeCtrl(parent, id, place.GetPosition(), place.GetSize(), TreeStyle(style)),
      m_singleExpand((style & TVS_SINGLEEXPAND) != 0) {
  AddRoot(wxEmptyString);
  m_fillTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ContinueFill(); });
  // Drawn before the tree's first frame, which shows them as the theme's own tree would.
  if (style & TVS_HASBUTTONS) AssignButtonsImageList(ui::TreeButtonPictures(*this).release());
  // Before the tree's own paint handler, which draws with the line pen.
  Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
    KeepLinePen();
    event.Skip();
  });
}

bool CDirTreeCtrl::TryBefore(wxEvent& event) {
  // Before every handler of the selection: a handler the owner binds later runs first and need not
  // pass the event on.
  if (m_singleExpand && event.GetEventType() == wxEVT_TREE_SEL_CHANGED) ExpandOnlySelectedBranch();
  return wxTreeCtrl::TryBefore(event);
}

CDirTreeCtrl::~CDirTreeCtrl() { DropFill(); }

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

void CDirTreeCtrl::KeepLinePen() {
  // A solid line in the tone a dotted one gives, midway between the disabled text colour and the
  // background. The toolkit's dotted pen is stroked a dot at a time along the whole line, the part
  // out of view too: with a long list, the line down the top level cost a third of the tree's repaint.
  const wxColour dots = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
  const wxColour background = GetBackgroundColour();
  const auto midway = [](unsigned char a, unsigned char b) { return static_cast<unsigned char>((a + b + 1) / 2); };
  const wxColour tone(midway(dots.Red(), background.Red()), midway(dots.Green(), background.Green()),
                      midway(dots.Blue(), background.Blue()));
  // The tree makes its own dotted pen again when the system's colours change.
  if (m_dottedPen.GetStyle() != wxPENSTYLE_SOLID || m_dottedPen.GetColour() != tone) m_dottedPen = wxPen(tone, 1);
}

void CDirTreeCtrl::SetStateImages(const wxSize& size, const std::vector<int>& bitmapIds, COLORREF maskColour) {
  StateImages wanted{size, bitmapIds, maskColour};
  if (GetStateImageList() != nullptr && wanted == m_stateImages) return;
  m_stateImages = std::move(wanted);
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

void CDirTreeCtrl::Fill(std::vector<ui::TreeNode> nodes, std::function<void()> filled) {
  DeleteAllItems();
  m_fill = std::make_unique<FillInHand>(FillInHand{std::move(nodes), 0, {}, std::move(filled)});
  // The first slice comes after the toolkit's next frame, so that what the caller changes with the
  // fill (a view switched, the tree shown empty) is drawn in a frame of its own; the tree is frozen
  // from then on, never while that frame draws it. Each later slice comes on a later turn of the event
  // loop (a timer, not a pending call: the toolkit runs pending calls one after the other without a
  // turn between them).
  ui::AfterNextFrame(*this, [tree = wxWeakRef<CDirTreeCtrl>(this), fill = ++m_fillsBegun] {
    if (tree && tree->m_fill && tree->m_fillsBegun == fill) tree->ContinueFill();
  });
}

void CDirTreeCtrl::ContinueFill() {
  if (!m_fill) return;
  const auto sliceEnd = std::chrono::steady_clock::now() + kFillSlice;
  FillInHand& fill = *m_fill;
  if (!fill.frozen) {
    Freeze();
    fill.frozen = true;
  }
  while (fill.next < fill.nodes.size()) {
    AppendNode(fill.nodes[fill.next++], fill.lastAtLevel);
    if (std::chrono::steady_clock::now() >= sliceEnd) break;
  }
  if (fill.next < fill.nodes.size()) {
    m_fillTimer.StartOnce(0);
    return;
  }
  const std::function<void()> filled = std::move(fill.filled);
  DropFill();
  if (filled) filled();
}

void CDirTreeCtrl::AppendNode(const ui::TreeNode& node, std::vector<wxTreeItemId>& lastAtLevel) {
  const auto level = static_cast<std::size_t>(std::max(node.level, 0));
  const wxTreeItemId parent = level == 0 || level > lastAtLevel.size() ? GetRootItem() : lastAtLevel[level - 1];
  const wxTreeItemId item =
      AppendItem(parent, node.text, -1, -1, node.tag >= 0 ? new ItemTag(node.tag) : nullptr);
  // Bold first: each of the two sizes the item again on a drawing context of its own, and a new state
  // image keeps the text's measure where a new font has the text measured again.
  if (node.bold) SetItemBold(item);
  if (node.stateImage != 0) SetItemStateImage(item, node.stateImage);
  lastAtLevel.resize(level + 1);
  lastAtLevel[level] = item;
}

void CDirTreeCtrl::DropFill() {
  m_fillTimer.Stop();
  if (!m_fill) return;
  if (m_fill->frozen) Thaw();
  m_fill.reset();
}

int CDirTreeCtrl::GetItemTag(const wxTreeItemId& item) const {
  const auto* tag = item.IsOk() ? dynamic_cast<const ItemTag*>(GetItemData(item)) : nullptr;
  return tag ? tag->value : -1;
}

void CDirTreeCtrl::DeleteAllItems() {
  DropFill();
  DeleteChildren(GetRootItem());
}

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
