/*
 * Wraps wxComboBox with index-based list calls. Out-of-range indexes are answered with CB_ERR
 * instead of being passed to wx, and wxNOT_FOUND is turned into CB_ERR on the way out. Sorting
 * lives only in AddString, as a linear search at insert time. A sorted box therefore stays in
 * order only while items come in through AddString.
 */
#include "ui/combo_box.h"

#include "res/dialog_styles.h"
#include "ui/win_types.h"

namespace {

// Only the low two style bits choose the kind; any value there other than CBS_DROPDOWNLIST makes
// an editable drop-down.
long ComboStyle(std::uint32_t style) { return (style & 0x3) == CBS_DROPDOWNLIST ? wxCB_READONLY : wxCB_DROPDOWN; }

}  // namespace

// Height -1 lets wx choose the control's own height; only the template's width is used.
CComboBox::CComboBox(wxWindow* parent, int id, const wxRect& place, std::uint32_t style)
    : wxComboBox(parent, id, wxEmptyString, place.GetPosition(), wxSize(place.width, -1), 0, nullptr,
                 ComboStyle(style)),
      m_sorted(style & CBS_SORT) {}

void CComboBox::ResetContent() { Clear(); }

int CComboBox::AddString(const std::wstring& text) {
  unsigned int index = GetCount();
  if (m_sorted) {
    // The search is case-insensitive and goes past equal items, so duplicates keep the order they
    // were added in. Example: adding "b" to a, B, c passes a and B (equal), stops at c and inserts
    // at 2.
    index = 0;
    while (index < GetCount() && GetString(index).CmpNoCase(text) <= 0) ++index;
  }
  return Insert(text, index);
}

int CComboBox::InsertString(int index, const std::wstring& text) {
  if (index == -1) index = Count();
  if (index < 0 || index > Count()) return CB_ERR;
  return Insert(text, static_cast<unsigned int>(index));
}

int CComboBox::DeleteString(int index) {
  if (index < 0 || index >= Count()) return CB_ERR;
  Delete(static_cast<unsigned int>(index));
  return Count();
}

int CComboBox::SetCurSel(int index) {
  if (index < 0 || index >= Count()) {
    SetSelection(wxNOT_FOUND);
    return CB_ERR;
  }
  SetSelection(index);
  return index;
}

int CComboBox::GetCurSel() const {
  const int selection = GetSelection();
  return selection == wxNOT_FOUND ? CB_ERR : selection;
}

std::wstring CComboBox::GetLBText(int index) const {
  if (index < 0 || index >= Count()) return {};
  return GetString(static_cast<unsigned int>(index)).ToStdWstring();
}

CCJFlatComboBox::CCJFlatComboBox(wxWindow* parent, int id, const wxRect& place, std::uint32_t style)
    : CComboBox(parent, id, place, style) {
  // Returning without Skip swallows the key, so every key typed with Alt held is dropped.
  Bind(wxEVT_CHAR, [](wxKeyEvent& event) {
    if (!event.AltDown()) event.Skip();
  });
}
