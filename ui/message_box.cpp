#include "ui/message_box.h"

#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <vector>

#include "ui/main_window.h"
#include "ui/message_box_window.h"
#include "ui/modal_stack.h"
#include "ui/ui_bridge.h"
#include "ui/win_types.h"

namespace ui {

int MessageBox(wxWindow* owner, const std::wstring& text, const std::wstring& caption, unsigned type) {
  return RunOnUiAndWait([&] {
    if (IsModalEndPending()) return IDCANCEL;
    TrackModalRuns();
    MessageBoxWindow box(owner ? owner : GetMainWindow(), text, caption.empty() ? L"Error" : caption, type, 0,
                         MessageBoxWindow::Body::PlainText);
    return box.ShowModal();
  });
}

void EndMessageBoxesOf(const wxWindow* owner) {
  if (!owner) return;
  std::vector<wxWeakRef<MessageBoxWindow>> boxes;
  for (wxWindow* window : wxTopLevelWindows) {
    auto* box = dynamic_cast<MessageBoxWindow*>(window);
    if (box && box->GetParent() == owner && box->IsModal()) boxes.emplace_back(box);
  }
  for (const wxWeakRef<MessageBoxWindow>& box : boxes) {
    if (box) EndModalWhenInnermost(box.get(), IDCANCEL);
  }
}

}  // namespace ui
