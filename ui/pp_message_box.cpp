#include "ui/pp_message_box.h"

#include <wx/utils.h>
#include <wx/window.h>

#include "ui/main_window.h"
#include "ui/message_box_window.h"
#include "ui/modal_stack.h"
#include "ui/resources.h"
#include "ui/ui_bridge.h"
#include "ui/win_types.h"

int CPPMessageBoxData::Show(const CPPMessageBoxParams* given) const {
  const CPPMessageBoxParams p = given ? *given : params;
  return ui::RunOnUiAndWait([&p] {
    if (ui::IsModalEndPending()) return IDCANCEL;
    ui::TrackModalRuns();
    wxWindow* owner = p.owner ? p.owner : ui::GetMainWindow();
    std::wstring caption = p.caption;
    if (caption.empty() && owner) caption = owner->GetLabel().ToStdWstring();
    if (caption.empty()) caption = L"Error";
    if (!(p.style & MB_NOSOUND)) wxBell();
    ui::MessageBoxWindow box(owner, p.message, caption, p.style, p.userIcon, ui::MessageBoxWindow::Body::Html);
    return box.ShowModal();
  });
}

int PPMessageBox(wxWindow* owner, const std::wstring& message, const std::wstring& caption, unsigned style,
                 const CPPMessageBoxParams* params) {
  CPPMessageBoxData data;
  if (params) data.params = *params;
  data.params.owner = owner;
  data.params.message = message;
  data.params.caption = caption;
  data.params.style = style;
  return data.Show();
}

int ShowNoticeBox(const std::wstring& htmlMessage) {
  CPPMessageBoxData data;
  data.params.message = htmlMessage;
  data.params.style = MB_NOSOUND | MB_USERICON;
  data.params.userIcon = ui::kProgramIconId;
  return data.Show();
}
