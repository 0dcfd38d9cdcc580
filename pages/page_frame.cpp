#include "pages/page_frame.h"

#include "core/lang_text.h"
#include "ui/fonts.h"

namespace pages {

wxFont PointFont(int points, int weight, std::wstring_view face) {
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
  dialog.SetItemFont(titleId, PixelFont(16, 700));
}

std::wstring RequiredLabel(std::wstring_view key) { return LangText(key) + L" (*)"; }

bool IsEscapeKeyDown(const KeyMessage& message) { return message.message == WM_KEYDOWN && message.key == VK_ESCAPE; }

void CancelIfOpen(CDialog& popup) {
  if (!popup.IsWindow()) return;
  popup.ShowWindow(false);
  popup.OnCancel();
}

}  // namespace pages
