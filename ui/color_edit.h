#pragma once

#include <wx/textctrl.h>

#include <cstdint>

#include "ui/win_types.h"

// An edit with its own background and text colours. Until SetBkColor or SetReadOnlyColored first
// runs it looks like a plain edit (a read-only one on the dialog's face colour, so that a locked field
// never looks editable); from then on it shows its colours.
class CColorEdit : public wxTextCtrl {
 public:
  // The pages' focus colours: yellow while an edit has the focus, white otherwise.
  static constexpr COLORREF kFocusColour = 0x00FFFF;
  static constexpr COLORREF kNoFocusColour = 0xFFFFFF;

  // style: the template's ES_ bits (ES_PASSWORD, ES_MULTILINE, ES_READONLY, ES_NUMBER, ES_UPPERCASE, ...).
  CColorEdit(wxWindow* parent, int id, const wxString& text, const wxRect& place, std::uint32_t style);

  // Stores the colour as the background and shows it at once.
  void SetBkColor(COLORREF colour);
  void SetTextColor(COLORREF colour);
  // 1 keeps the stored background; any other value makes it white. Then read-only when non-zero.
  void SetReadOnlyColored(int readOnly);

  COLORREF GetBkColor() const { return m_bkColor; }
  COLORREF GetTextColor() const { return m_textColor; }
  bool HasOwnColours() const { return m_hasBrush; }

  // A disabled edit shows its text in the disabled colour, over its own background.
  bool Enable(bool enable = true) override;
  // Without colours of its own, a read-only edit shows the dialog's face as the system draws it.
  void SetEditable(bool editable) override;

 private:
  void ShowColours();
  void ShowSystemLook();

  COLORREF m_bkColor;
  COLORREF m_textColor = 0;
  bool m_hasBrush = false;
};
