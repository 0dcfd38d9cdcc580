/*
 * Small helpers the pages share for fonts, titles, required labels, the Escape filter, fact lists,
 * message boxes and closing popups. Each helper works on the CDialog or key it is given and keeps
 * no state of its own.
 */
#include "pages/page_frame.h"

#include <wx/listctrl.h>

#include "core/lang_text.h"
#include "ui/fonts.h"

namespace pages {

wxFont PointFont(int points, int weight, std::wstring_view face) {
  // Differs from PixelFont only in that the point size first goes through ui::HeightFromPoints.
  return ui::CreateFontIndirect({.height = ui::HeightFromPoints(points), .weight = weight, .faceName = std::wstring(face)});
}

wxFont PixelFont(int height, int weight, std::wstring_view face) {
  return ui::CreateFontIndirect({.height = height, .weight = weight, .faceName = std::wstring(face)});
}

void SetItemsFont(CDialog& dialog, std::initializer_list<int> ids, const wxFont& font) {
  for (int id : ids) dialog.SetItemFont(id, font);
}

void ShowTitle(CDialog& dialog, int titleId, std::wstring_view key) {
  dialog.SetDlgItemLangText(titleId, key);
  // A new bold font, 16 pixels high, is made on each call.
  dialog.SetItemFont(titleId, PixelFont(16, 700));
}

std::wstring RequiredLabel(std::wstring_view key) { return LangText(key) + L" (*)"; }

bool IsEscapeKeyDown(const KeyMessage& message) { return message.message == WM_KEYDOWN && message.key == VK_ESCAPE; }

void SetUpFactList(CDialog& dialog, int listId, int labelWidth, int valueWidth) {
  auto* list = dialog.GetItem<wxListCtrl>(listId);
  // Without the list control, the call does nothing.
  if (!list) return;
  list->InsertColumn(0, LangText(L"803="), wxLIST_FORMAT_LEFT, labelWidth);
  list->InsertColumn(1, LangText(L"804="), wxLIST_FORMAT_LEFT, valueWidth);
  list->SetWindowStyleFlag(list->GetWindowStyleFlag() | wxLC_HRULES | wxLC_VRULES);
}

void CancelIfOpen(CDialog& popup) {
  // A popup without a window is left alone. Otherwise it is hidden before OnCancel ends its run.
  if (!popup.IsWindow()) return;
  popup.ShowWindow(false);
  popup.OnCancel();
}

int ShowPageMessage(CDialog& page, std::wstring_view key, unsigned type) {
  return page.MessageBox(LangText(key), LangText(L"90="), type);
}

}  // namespace pages
