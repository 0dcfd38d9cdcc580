#include "ui/message_box_window.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/html/htmlpars.h>
#include <wx/html/htmlwin.h>
#include <wx/html/winpars.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/lang_text.h"
#include "platform/letter_bounds.h"
#include "platform/text_lines.h"
#include "ui/draw_text.h"
#include "ui/resources.h"
#include "ui/win_types.h"
#include "ui/window_frame.h"

namespace ui {
namespace {

struct ButtonSpec {
  int code;
  std::wstring text;
};

// A button's text in the program's language; its English text while no language file can be read.
ButtonSpec Button(int code, std::wstring_view key, const wchar_t* english) {
  std::wstring text = LangText(key);
  return {code, text.empty() ? english : std::move(text)};
}

std::vector<ButtonSpec> Buttons(unsigned style) {
  const ButtonSpec ok = Button(IDOK, L"150=", L"OK");
  const ButtonSpec cancel = Button(IDCANCEL, L"151=", L"Cancel");
  const ButtonSpec yes = Button(IDYES, L"858=", L"&Yes");
  const ButtonSpec no = Button(IDNO, L"859=", L"&No");
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {ok, cancel};
    case MB_YESNOCANCEL: return {yes, no, cancel};
    case MB_YESNO: return {yes, no};
    case MB_RETRYCANCEL: return {Button(IDRETRY, L"860=", L"&Retry"), cancel};
    default: return {ok};
  }
}

wxBitmap IconOf(unsigned style, int userIconId) {
  switch (style & MB_ICONMASK) {
    case MB_ICONERROR: return wxArtProvider::GetBitmap(wxART_ERROR, wxART_MESSAGE_BOX);
    case MB_ICONQUESTION: return wxArtProvider::GetBitmap(wxART_QUESTION, wxART_MESSAGE_BOX);
    case MB_ICONWARNING: return wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX);
    case MB_ICONINFORMATION: return wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX);
    case MB_USERICON: {
      wxBitmap bitmap;
      bitmap.CopyFromIcon(LoadIconResource(userIconId));
      return bitmap;
    }
    default: return wxNullBitmap;
  }
}

// The HTML-like text as a page: its line breaks become breaks.
std::wstring HtmlPage(const std::wstring& text) {
  const std::vector<std::wstring_view> lines = SplitLines(text);
  std::wstring body(lines.front());
  for (auto line = lines.begin() + 1; line != lines.end(); ++line) (body += L"<br>") += *line;
  return L"<html><body>" + body + L"</body></html>";
}

// The blanks at which the HTML layout may break a line.
bool IsHtmlBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

// The run with its blanks, each part of a letter, written as blanks the HTML layout breaks no line at,
// which it shows as blanks and a copy gives back as blanks.
std::wstring WithUnbreakableBlanks(const std::wstring& run) {
  std::wstring out;
  for (wchar_t c : run) {
    if (c == L' ') {
      out += L"&nbsp;";
    } else {
      out += c;
    }
  }
  return out;
}

// One run of text between tags and the blanks a line may break at, broken by "<br>" where
// BreakTextToWidth breaks it when it is wider than the width: the HTML layout never breaks inside a
// word, and clips it. A run that fits is kept as written; a broken one is measured and written anew as
// the text it shows.
std::wstring BreakHtmlRun(wxDC& dc, const std::wstring& run, int width) {
  const std::wstring shown = wxHtmlEntitiesParser().Parse(run).ToStdWstring();
  if (dc.GetTextExtent(shown).x <= width) return run;
  std::wstring out;
  for (const wxString& line : wxSplit(BreakTextToWidth(dc, shown, width), L'\n', L'\0')) {
    if (!out.empty()) out += L"<br>";
    out += EscapeHtml(line.ToStdWstring());
  }
  return out;
}

// The HTML-like text with its runs wider than the width broken, tags kept. The runs are measured in
// the DC's font, the body's: a service's text, escaped, brings no markup of its own. A run goes on over
// a blank that is part of a letter (after a Prepend character, or with a mark on it), which becomes one
// the layout does not break at. The letters are found in the text as written, where a blank beside an
// entity or a tag is a letter of its own, as it is in the text shown: an escaped text's entities stand
// for ASCII, and the page's own tags stand beside no Prepend character or mark.
std::wstring BreakHtmlRunsToWidth(wxDC& dc, const std::wstring& html, int width) {
  const LetterBounds letters(html);
  const auto isLineBreakPlace = [&](std::size_t pos) {
    return IsHtmlBlank(html[pos]) && letters.IsLetterOfItsOwn(pos);
  };
  std::wstring out;
  std::size_t pos = 0;
  while (pos < html.size()) {
    std::size_t end = pos + 1;
    if (html[pos] == L'<') {
      end = std::min(html.find(L'>', pos), html.size() - 1) + 1;
      out.append(html, pos, end - pos);
    } else if (isLineBreakPlace(pos)) {
      out += html[pos];
    } else {
      while (end < html.size() && html[end] != L'<' && !isLineBreakPlace(end)) ++end;
      out += WithUnbreakableBlanks(BreakHtmlRun(dc, html.substr(pos, end - pos), width));
    }
    pos = end;
  }
  return out;
}

// Selects into the DC the font the window's HTML layout sets body text in: a parser of the layout's
// kind, for the window and with its fonts (the defaults), chooses it as it starts a page.
void SelectHtmlBodyFont(wxHtmlWindow& html, wxDC& dc) {
  wxHtmlWinParser parser(&html);
  parser.SetDC(&dc);
  std::unique_ptr<wxObject> emptyPage(parser.Parse(wxString()));
}

}  // namespace

std::wstring EscapeHtml(std::wstring_view text) {
  std::wstring out;
  for (wchar_t c : text) {
    switch (c) {
      case L'&': out += L"&amp;"; break;
      case L'<': out += L"&lt;"; break;
      case L'>': out += L"&gt;"; break;
      case L'"': out += L"&quot;"; break;
      case L'\'': out += L"&#39;"; break;
      default: out += c; break;
    }
  }
  return out;
}

MessageBoxWindow::MessageBoxWindow(wxWindow* owner, const std::wstring& message, const std::wstring& caption,
                                   unsigned style, int userIconId, Body body)
    : wxDialog(owner, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_message(message),
      m_style(style) {
  SetName(body == Body::Html ? "PPMessageBox" : "MessageBox");
  KeepFromMinimising(*this);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  const wxBitmap icon = IconOf(style, userIconId);
  if (icon.IsOk()) top->Add(new wxStaticBitmap(this, wxID_ANY, icon), 0, wxALL | wxALIGN_TOP, 12);

  if (body == Body::Html) {
    m_html = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxSize(kLongestLineWidth, 40),
                              wxHW_SCROLLBAR_NEVER | wxBORDER_NONE);
    m_html->SetBorders(0);
    wxClientDC dc(m_html);
    SelectHtmlBodyFont(*m_html, dc);
    m_html->SetPage(BreakHtmlRunsToWidth(dc, HtmlPage(message), kLongestLineWidth));
    wxHtmlContainerCell* cell = m_html->GetInternalRepresentation();
    cell->Layout(kLongestLineWidth);
    m_html->SetMinSize(wxSize(std::min(kLongestLineWidth, cell->GetMaxTotalWidth() + 4), cell->GetHeight() + 4));
    m_html->SetBackgroundColour(GetBackgroundColour());
    top->Add(m_html, 1, wxALL | wxEXPAND, 12);
  } else {
    // Broken by our own rule rather than the toolkit's wrap, which leaves a run without blanks whole
    // and lets it widen the box past the screen.
    auto* text = new wxStaticText(this, wxID_ANY, wxString());
    wxBitmap bitmap(1, 1);
    wxMemoryDC dc(bitmap);
    dc.SetFont(text->GetFont());
    // The label rounds its lines' width up, by a pixel at most, where the measure rounds to the nearest.
    // Set as text, so that an "&" shows and marks no mnemonic.
    text->SetLabelText(BreakTextToWidth(dc, message, kLongestLineWidth - 1));
    top->Add(text, 1, wxALL | wxALIGN_CENTER_VERTICAL, 12);
  }

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(top, 1, wxEXPAND);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  AddButtons(row);
  column->Add(row, 0, wxALIGN_CENTER | wxBOTTOM | wxLEFT | wxRIGHT, 12);
  SetSizerAndFit(column);
  ui::KeepPresentSize(*this);
  CentreOnParent();

  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) {
      if (EscapeCode() != 0) EndModal(EscapeCode());
    } else if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
      wxWindow* focus = FindFocus();
      auto* button = dynamic_cast<wxButton*>(focus);
      EndModal(button && button->GetParent() == this ? button->GetId() : Buttons(m_style).front().code);
    } else {
      event.Skip();
    }
  });
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
    if (EscapeCode() != 0) EndModal(EscapeCode());
  });
}

void MessageBoxWindow::AddButtons(wxSizer* row) {
  bool first = true;
  for (const ButtonSpec& choice : Buttons(m_style)) {
    auto* button = new wxButton(this, choice.code, choice.text);
    button->Bind(wxEVT_BUTTON, [this, code = choice.code](wxCommandEvent&) { EndModal(code); });
    row->Add(button, 0, wxLEFT | wxRIGHT, 4);
    if (first) {
      button->SetDefault();
      button->SetFocus();
    }
    first = false;
  }
}

int MessageBoxWindow::EscapeCode() const {
  const auto buttons = Buttons(m_style);
  for (const ButtonSpec& choice : buttons) {
    if (choice.code == IDCANCEL) return IDCANCEL;
  }
  return buttons.size() == 1 && buttons.front().code == IDOK ? IDOK : 0;
}

std::wstring MessageBoxWindow::GetShownText() const {
  return m_html ? m_html->ToText().ToStdWstring() : m_message;
}

bool MessageBoxWindow::PressButton(int code) {
  auto* button = dynamic_cast<wxButton*>(FindWindow(code));
  if (!button) return false;
  wxCommandEvent click(wxEVT_BUTTON, code);
  click.SetEventObject(button);
  button->ProcessWindowEvent(click);
  return true;
}

}  // namespace ui
