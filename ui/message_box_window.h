#pragma once

#include <wx/dialog.h>

#include <string>
#include <string_view>

class wxHtmlWindow;

// The window of a message box: an icon beside the message, and the buttons of the MB_ type. The
// message is plain text, or with an HTML body the HTML-like text of the custom message box (its
// line breaks kept). The buttons end the modal run with IDOK, IDCANCEL, IDYES, IDNO, ...: Enter
// presses the first, Escape and the close box answer IDCANCEL when there is a Cancel button and IDOK
// when OK is the only one.
namespace ui {

class MessageBoxWindow : public wxDialog {
 public:
  enum class Body { PlainText, Html };

  // The widest line of the message: longer lines are broken, within a run without blanks too (an
  // HTML body's runs of text, not its markup).
  static constexpr int kLongestLineWidth = 420;

  MessageBoxWindow(wxWindow* owner, const std::wstring& message, const std::wstring& caption, unsigned style,
                   int userIconId, Body body);

  const std::wstring& GetMessageText() const { return m_message; }
  unsigned GetStyle() const { return m_style; }
  // The text as the box shows it (HTML rendered to text).
  std::wstring GetShownText() const;
  // Presses a button as the user would; false when the box has no such button.
  bool PressButton(int code);

 private:
  void AddButtons(wxSizer* row);
  int EscapeCode() const;

  std::wstring m_message;
  unsigned m_style;
  wxHtmlWindow* m_html = nullptr;
};

// Turns "<", ">", "&" and quotes of outside text (a service's message) into HTML entities, so that it
// shows as written in the HTML-like body of the custom message box.
std::wstring EscapeHtml(std::wstring_view text);

}  // namespace ui
