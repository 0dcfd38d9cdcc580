#include "pages/subscriber_form_items.h"

#include "core/lang_text.h"
#include "pages/page_frame.h"

namespace pages {

void FillWithKinds(CComboBox& combo, const std::array<IdKind, kIdKindCount>& kinds, int count) {
  combo.ResetContent();
  // InsertString, not AddString: the templates' combos may sort what AddString adds.
  for (int i = 0; i < count; ++i) combo.InsertString(-1, LangText(kinds[i].itemKey));
}

bool IsRefusedSubscriberChar(const KeyMessage& message) {
  return message.message == WM_CHAR && IsRefusedTypedChar(static_cast<wchar_t>(message.key));
}

std::wstring RowLabelText(const RowLabel& label) {
  if (label.key.empty()) return {};
  return label.required ? RequiredLabel(label.key) : LangText(label.key);
}

}  // namespace pages
