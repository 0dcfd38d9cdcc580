#pragma once

#include <wx/font.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "ui/dialog.h"

// What the pages share: their fonts, the label of a required field, the key filter of the child
// panels and the closing of a popup that a page or the main window may find open.
namespace pages {

inline constexpr const wchar_t* kArial = L"Arial";

// A font of so many points at the screen's resolution; an empty face leaves the default face.
wxFont PointFont(int points, int weight, std::wstring_view face = kArial);

// A font whose character cell is so many pixels high.
wxFont PixelFont(int height, int weight, std::wstring_view face = kArial);

// Gives each of the controls the font.
void SetItemsFont(CDialog& dialog, std::initializer_list<int> ids, const wxFont& font);

// A popup's title as it is shown: the key's text in a bold font 16 pixels high.
void ShowTitle(CDialog& dialog, int titleId, std::wstring_view key);

// The label of a field the user must fill in: the key's text marked " (*)".
std::wstring RequiredLabel(std::wstring_view key);

// Escape pressed: the child panels swallow it, so that the key never ends a panel.
bool IsEscapeKeyDown(const KeyMessage& message);

// A list of facts: a label column and a value column (the texts of "803=" and "804="), with grid lines.
void SetUpFactList(CDialog& dialog, int listId, int labelWidth, int valueWidth);

// A message box of the page: the key's text under the caption "90=", with the MB_ flags; from any
// thread. Returns the button pressed.
int ShowPageMessage(CDialog& page, std::wstring_view key, unsigned type);

// A popup whose window exists is hidden and cancelled, so that its modal run returns IDCANCEL.
void CancelIfOpen(CDialog& popup);

}  // namespace pages
