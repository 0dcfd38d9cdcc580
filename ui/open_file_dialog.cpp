#include "ui/open_file_dialog.h"

#include <wx/filedlg.h>

#include "core/lang_text.h"
#include "ui/main_window.h"
#include "ui/modal_stack.h"

namespace ui {

std::wstring AskFileToOpen(wxWindow* owner, const std::wstring& filter) {
  if (IsModalEndPending()) return {};
  TrackModalRuns();
  wxFileDialog dialog(owner ? owner : GetMainWindow(), LangText(L"863="), wxEmptyString, wxEmptyString, filter,
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return {};
  return dialog.GetPath().ToStdWstring();
}

}  // namespace ui
