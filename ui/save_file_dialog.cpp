#include "ui/save_file_dialog.h"

#include <wx/filedlg.h>

#include "core/lang_text.h"
#include "ui/main_window.h"
#include "ui/modal_stack.h"
#include "ui/ui_bridge.h"

namespace ui {

std::wstring AskFileToSave(wxWindow* owner, const std::wstring& filter) {
  return RunOnUiAndWait([owner, &filter]() -> std::wstring {
    if (IsModalEndPending()) return {};
    TrackModalRuns();
    wxFileDialog dialog(owner ? owner : GetMainWindow(), LangText(L"864="), wxEmptyString, wxEmptyString, filter,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return {};
    return dialog.GetPath().ToStdWstring();
  });
}

}  // namespace ui
