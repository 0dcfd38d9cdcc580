#pragma once

#include <string>

namespace update {

enum class MessageIcon { kInformation, kWarning, kError };

// What a check shows on the update page. The checks call it from their worker thread; the page's
// implementation hands each call to the user-interface thread.
class UpdateView {
 public:
  virtual ~UpdateView() = default;

  virtual void ShowSize(const std::wstring& text) = 0;    // the size field
  virtual void ShowStatus(const std::wstring& text) = 0;  // the status field
  // The progress bar full: the manual check's download has ended with the updater verified.
  virtual void ShowDownloaded() = 0;
  // A message box with the caption "90=".
  virtual void ShowMessage(const std::wstring& text, MessageIcon icon) = 0;
  // A Yes/No question with the question icon; true for Yes.
  virtual bool AskYesNo(const std::wstring& text) = 0;
  // The manual check has ended: Update enabled, Stop and Cancel disabled.
  virtual void ShowIdle() = 0;
};

}  // namespace update
