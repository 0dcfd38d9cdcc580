#include "pages/token/change_token_name.h"

#include <wx/textctrl.h>

#include "pages/page_frame.h"

namespace {
constexpr int kNewName = 2134;
}  // namespace

CChangeTokenName::CChangeTokenName() : CPageDialog(2137) { UseFocusColours({kNewName}); }

bool CChangeTokenName::OnInitDialog() {
  SetItemFont(2138, pages::PointFont(14, 700));
  pages::SetItemsFont(*this, {2135, 2136, 2133, kNewName, IDOK}, pages::PointFont(12, 400));
  if (auto* edit = GetItem<wxTextCtrl>(kNewName)) edit->SetMaxLength(kMaxNameLength);
  ScaleFromTemplate();
  return true;
}

bool CChangeTokenName::PreTranslateMessage(const KeyMessage& message) { return pages::IsEscapeKeyDown(message); }
