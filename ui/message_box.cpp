#include "ui/message_box.h"

#include "ui/main_window.h"
#include "ui/message_box_window.h"
#include "ui/modal_stack.h"
#include "ui/ui_bridge.h"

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

}  // namespace ui
