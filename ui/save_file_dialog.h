#pragma once

#include <string>

class wxWindow;

// The save-file dialog of the pages: a file name chosen by the user, new or existing.
namespace ui {

// filter: "description|pattern" pairs joined by "|", the first chosen. Choosing an existing file asks
// whether to replace it. The owner is the main window when null. The chosen path, or empty when the
// user left the dialog (or shutdown has begun). From any thread: a worker's dialog is shown by the UI
// thread through the bridge.
std::wstring AskFileToSave(wxWindow* owner, const std::wstring& filter);

}  // namespace ui
