#pragma once

#include <wx/combobox.h>

#include <cstdint>
#include <string>

// A combo box with the list operations the dialogs use. A sorted box (CBS_SORT) sorts what AddString
// adds; InsertString puts an item exactly where it is told, sorted or not. The count is wx's GetCount.
class CComboBox : public wxComboBox {
 public:
  // style: CBS_DROPDOWNLIST (a fixed list) or CBS_DROPDOWN (an editable field), CBS_SORT.
  CComboBox(wxWindow* parent, int id, const wxRect& place, std::uint32_t style);

  void ResetContent();
  int AddString(const std::wstring& text);              // the index it got
  int InsertString(int index, const std::wstring& text);  // -1 appends; CB_ERR when index is past the end
  int DeleteString(int index);                           // the count left, or CB_ERR
  int SetCurSel(int index);                              // the index, or CB_ERR (also for -1, which clears)
  int GetCurSel() const;                                 // CB_ERR when nothing is selected
  std::wstring GetLBText(int index) const;

 private:
  int Count() const { return static_cast<int>(GetCount()); }

  bool m_sorted;
};

// The pages' flat combo box: an ordinary combo box that swallows Alt+character keys.
class CCJFlatComboBox : public CComboBox {
 public:
  CCJFlatComboBox(wxWindow* parent, int id, const wxRect& place, std::uint32_t style);
};
