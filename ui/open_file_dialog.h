#pragma once

#include <string>

class wxWindow;

// The open-file dialog of the pages: one existing file, chosen by the user.
namespace ui {

// filter: "description|pattern" pairs joined by "|" ("Certificates File (*.cer*)|*.cer*"). The chosen
// path, or empty when the user left the dialog. UI thread.
std::wstring AskFileToOpen(wxWindow* owner, const std::wstring& filter);

}  // namespace ui
