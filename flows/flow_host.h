#pragma once

#include <string>

// What a flow needs of the window that started it. The page or the synchronisation host implements
// it; every call comes from the flow's worker thread, never while the token lock is held, and returns
// once the window has done its part (a message box returns when it is closed).
class FlowHost {
 public:
  virtual ~FlowHost() = default;

  // A message box over the caller's window with the caption "90=" and the error icon.
  virtual void ShowError(const std::wstring& text) = 0;
  // The same with the information icon.
  virtual void ShowInformation(const std::wstring& text) = 0;
  // The notice box (the program's icon, one OK button, no sound); the caller has escaped any text
  // from outside in the HTML-like message.
  virtual void ShowNotice(const std::wstring& html) = 0;
  // The flow logged the token's session out (a PIN reset or change): the window's log-in follows, so
  // a later action asks for the PIN again.
  virtual void SessionLoggedOut() = 0;
};
