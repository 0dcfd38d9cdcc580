#pragma once

#include <wx/checkbox.h>

#include <cstdint>

// An automatic check box; with BS_MULTILINE its text is broken into lines to the box's width.
class CCheckBox : public wxCheckBox {
 public:
  CCheckBox(wxWindow* parent, int id, const wxString& text, const wxRect& place, std::uint32_t style);

  void SetLabel(const wxString& text) override;
  wxString GetLabel() const override { return m_text; }
  bool SetFont(const wxFont& font) override;

 private:
  void ShowText();

  bool m_multiLine;
  wxString m_text;
};
