/*
 * Builds a window from a dialog template, makes its controls in template order and routes their wx
 * events to overridable handlers and registered handlers. Every bound lambda holds the shared
 * WindowLink, not the dialog. The destructor and ReleaseWindow clear the link's dialog, so later
 * events, posted calls and handles do nothing. UseFlatEdits and SetCancelLikeButtons are read
 * while controls are made, so they act only when called before BuildWindow. A run holds input
 * blocks on the dialog and main window in a shared RunState, which the link watches weakly.
 */
#include "ui/dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <optional>
#include <string>

#include "core/lang_text.h"
#include "core/log.h"
#include "ui/action_button.h"
#include "ui/after_next_frame.h"
#include "ui/bitmap_picture.h"
#include "ui/color_edit.h"
#include "ui/control_factory.h"
#include "ui/dialog_font_scaler.h"
#include "ui/dialog_units.h"
#include "ui/focus_return.h"
#include "ui/fonts.h"
#include "ui/input_block.h"
#include "ui/label.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/modal_stack.h"
#include "ui/picture.h"
#include "ui/resources.h"
#include "ui/thin_frame.h"
#include "ui/ui_bridge.h"
#include "ui/window_frame.h"

// Shared by each bound lambda and window handle. dialog turns null when the dialog is destroyed or
// its window goes, and IsLinked tests exactly that.
struct CDialog::WindowLink {
  CDialog* dialog;
  std::weak_ptr<RunState> run;  // the run going on in the window, UI thread only
};

// The input a run holds back; given up on the UI thread, when the run ends or its window goes.
struct CDialog::RunState {
  std::unique_ptr<ui::InputBlock> dialogInput;
  std::unique_ptr<ui::InputBlock> mainWindowInput;

  // Dropping the blocks is what gives input back. A second call does nothing more, since both
  // pointers are then empty.
  void ReleaseInput() {
    dialogInput.reset();
    mainWindowInput.reset();
  }
};

namespace {

// The clipboard's text; none when it holds no text or cannot be opened.
std::optional<std::wstring> ClipboardText() {
  // The locker opens the clipboard for this scope and closes it on return; an open that failed
  // tests false.
  wxClipboardLocker locker;
  if (!locker || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) return std::nullopt;
  wxTextDataObject data;
  if (!wxTheClipboard->GetData(data)) return std::nullopt;
  return data.GetText().ToStdWstring();
}

// The virtual key of a key event, as the dialogs' key filters know it.
unsigned VirtualKey(const wxKeyEvent& event) {
  switch (const int code = event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: return VK_RETURN;
    case WXK_ESCAPE: return VK_ESCAPE;
    case WXK_TAB: return VK_TAB;
    case WXK_BACK: return VK_BACK;
    case WXK_SPACE: return VK_SPACE;
    case WXK_DELETE: return VK_DELETE;
    case WXK_LEFT: return VK_LEFT;
    case WXK_RIGHT: return VK_RIGHT;
    case WXK_UP: return VK_UP;
    case WXK_DOWN: return VK_DOWN;
    case WXK_HOME: return VK_HOME;
    case WXK_END: return VK_END;
    case WXK_F1: return VK_F1;
    // Other keys pass their wx code through, with lowercase letters raised. Example: 'c' (99)
    // becomes 'C' (67), since virtual key codes for letters are the capitals.
    default: return code >= 'a' && code <= 'z' ? static_cast<unsigned>(code - 'a' + 'A') : static_cast<unsigned>(code);
  }
}

// Edits and combo boxes hold their text as a value; every other control shows it as its label.
void SetControlText(wxWindow* item, const std::wstring& text) {
  if (auto* edit = dynamic_cast<wxTextCtrl*>(item)) {
    edit->SetValue(text);
  } else if (auto* combo = dynamic_cast<wxComboBox*>(item)) {
    combo->SetValue(text);
  } else {
    item->SetLabel(text);
  }
}

std::wstring ControlText(const wxWindow* item) {
  if (auto* edit = dynamic_cast<const wxTextCtrl*>(item)) return edit->GetValue().ToStdWstring();
  if (auto* combo = dynamic_cast<const wxComboBox*>(item)) return combo->GetValue().ToStdWstring();
  return item->GetLabel().ToStdWstring();
}

}  // namespace

CDialog::CDialog(int templateId) : m_templateId(templateId), m_template(res::FindDialogTemplate(templateId)) {
  // A missing template is only logged. The window then gets no caption, size or controls from a
  // template, and uses the normal font.
  if (!m_template) WriteLog("Dialog template %d not found", templateId);
}

CDialog::CDialog(const res::DialogTemplate& dialogTemplate)
    : m_templateId(dialogTemplate.id), m_template(&dialogTemplate) {}

CDialog::~CDialog() {
  // Clearing the shared pointer keeps every lambda or handle that still holds the link away from
  // this object.
  if (m_link) m_link->dialog = nullptr;
}

bool CDialog::IsLinked(const std::shared_ptr<WindowLink>& link) { return link && link->dialog; }

// ---- Controls

wxWindow* CDialog::GetDlgItem(int id) const {
  // Searches only the window's direct children, so a control inside a Host panel is not found.
  // When ids repeat, the first match wins.
  if (!m_window) return nullptr;
  for (wxWindow* child : m_window->GetChildren()) {
    if (ui::GetDlgCtrlID(child) == id) return child;
  }
  return nullptr;
}

void CDialog::SetDlgItemText(int id, const std::wstring& text) {
  if (wxWindow* item = GetDlgItem(id)) SetControlText(item, text);
}

void CDialog::SetDlgItemLangText(int id, std::wstring_view key) { SetDlgItemText(id, LangText(key)); }

std::wstring CDialog::GetDlgItemText(int id) const {
  const wxWindow* item = GetDlgItem(id);
  return item ? ControlText(item) : std::wstring();
}

void CDialog::ClearTypedText() {
  if (!m_window || !m_template) return;
  for (const res::ControlTemplate& control : m_template->controls) {
    // Only template controls that are editable edits are cleared; read-only edits keep their text.
    if (auto* edit = GetItem<wxTextCtrl>(control.id); edit && edit->IsEditable()) SetDlgItemText(control.id, L"");
  }
}

void CDialog::EnableItem(int id, bool enable) {
  if (wxWindow* item = GetDlgItem(id)) item->Enable(enable);
}

void CDialog::ShowItem(int id, bool show) {
  if (wxWindow* item = GetDlgItem(id)) item->Show(show);
}

bool CDialog::IsItemEnabled(int id) const {
  const wxWindow* item = GetDlgItem(id);
  return item && item->IsThisEnabled();
}

bool CDialog::IsItemVisible(int id) const {
  const wxWindow* item = GetDlgItem(id);
  return item && item->IsShown();
}

void CDialog::CheckDlgButton(int id, int check) {
  wxWindow* item = GetDlgItem(id);
  // Any value other than BST_CHECKED unchecks. Controls of other kinds, and missing ids, ignore
  // the call.
  if (auto* box = dynamic_cast<wxCheckBox*>(item)) box->SetValue(check == BST_CHECKED);
  if (auto* radio = dynamic_cast<wxRadioButton*>(item)) radio->SetValue(check == BST_CHECKED);
}

int CDialog::IsDlgButtonChecked(int id) const {
  const wxWindow* item = GetDlgItem(id);
  if (auto* box = dynamic_cast<const wxCheckBox*>(item)) return box->GetValue() ? BST_CHECKED : BST_UNCHECKED;
  if (auto* radio = dynamic_cast<const wxRadioButton*>(item)) return radio->GetValue() ? BST_CHECKED : BST_UNCHECKED;
  // Missing ids and controls that are neither check boxes nor radio buttons read as unchecked.
  return BST_UNCHECKED;
}

void CDialog::SetItemFont(int id, const wxFont& font) {
  if (wxWindow* item = GetDlgItem(id)) {
    item->SetFont(font);
    item->Refresh();
  }
}

void CDialog::SetItemBitmap(int id, int bitmapId) {
  wxWindow* item = GetDlgItem(id);
  // A CBitmapPicture loads the bitmap by id itself; a CPicture gets it loaded here. Other controls
  // ignore the call.
  if (auto* picture = dynamic_cast<CBitmapPicture*>(item)) {
    picture->SetBitmap(bitmapId);
  } else if (auto* staticPicture = dynamic_cast<CPicture*>(item)) {
    staticPicture->SetBitmap(ui::LoadBitmapResource(bitmapId));
  }
}

void CDialog::SetItemFocus(int id) {
  if (wxWindow* item = GetDlgItem(id)) item->SetFocus();
}

// ---- The window

void CDialog::SetWindowText(const std::wstring& text) {
  if (m_window) m_window->SetLabel(text);
}

std::wstring CDialog::GetWindowText() const { return m_window ? m_window->GetLabel().ToStdWstring() : std::wstring(); }

void CDialog::ShowWindow(bool show) {
  // With no window yet, showing asks MakeWindowToShow for one and gives up when that fails. Hiding
  // a window that does not exist does nothing.
  if (!m_window && !(show && MakeWindowToShow())) return;
  // Hiding a modal window ends its run; with another modal window above it, that end has to wait.
  if (!show && m_modalRunning) {
    ui::EndModalWhenInnermost(static_cast<wxDialog*>(m_window), wxID_CANCEL);
    return;
  }
  m_window->Show(show);
}

void CDialog::EnableWindow(bool enable) {
  if (m_window) m_window->Enable(enable);
}

void CDialog::MoveWindow(const wxRect& place) {
  if (!m_window) return;
  // A window held at one size takes the new one and is held there.
  auto* frame = dynamic_cast<wxTopLevelWindow*>(m_window);
  // The size hints of a fixed-size window are cleared first, because its min and max hints would
  // otherwise clamp the new size.
  const bool fixed = frame && m_template && ui::IsFixedSize(m_template->style);
  if (fixed) frame->SetSizeHints(wxDefaultSize, wxDefaultSize);
  m_window->SetSize(place);
  if (fixed) ui::KeepPresentSize(*frame);
}

void CDialog::SetFont(const wxFont& font) {
  if (m_window) m_window->SetFont(font);
}

void CDialog::EndDialog(int code) {
  // The flag and code are stored even without a window; BuildWindow resets both.
  m_ended = true;
  m_endCode = code;
  if (!m_window) return;
  if (m_modalRunning) {
    // A run ended by hiding already keeps the code given here.
    ui::EndModalWhenInnermost(static_cast<wxDialog*>(m_window), code);
  } else {
    // Outside a run, ending only hides the window; it is not destroyed here.
    m_window->Hide();
  }
}

int CDialog::MessageBox(const std::wstring& text, const std::wstring& caption, unsigned type) {
  // The box is run on the UI thread and its result returned. The references captured stay valid
  // because the caller waits.
  return ui::RunOnUiAndWait([&] { return ui::MessageBox(m_window, text, caption, type); });
}

void CDialog::SetTimer(int timerId, int periodMs) {
  if (!m_window) return;
  // Starting an id again replaces its wxTimer, and the old one is destroyed and so stops. Ticks
  // reach OnTimer with this id through the window's timer binding.
  auto& timer = m_timers[timerId];
  timer = std::make_unique<wxTimer>(m_window, timerId);
  timer->Start(periodMs);
}

// Erasing destroys the timer; an unknown id does nothing.
void CDialog::KillTimer(int timerId) { m_timers.erase(timerId); }

void CDialog::ScaleFromTemplate() {
  if (!m_window || !m_template) return;
  // A table holding only this dialog's template lets the scaler work from it alone.
  const res::TemplateTable ownTemplate({m_template});
  DialogFontScaler scaler;
  scaler.Apply(m_window, m_templateId, 96.0, ownTemplate);
  scaler.Restore();
}

void CDialog::SendCommand(int id) {
  // A registered handler takes the place of OnOK or OnCancel for IDOK and IDCANCEL. Any other id
  // with no handler is ignored.
  const auto handler = m_commandHandlers.find(id);
  if (handler != m_commandHandlers.end()) {
    handler->second();
  } else if (id == IDOK) {
    OnOK();
  } else if (id == IDCANCEL) {
    OnCancel();
  }
}

// ---- Overridables

bool CDialog::OnInitDialog() { return true; }
void CDialog::OnShowWindow(bool) {}
void CDialog::OnOK() { EndDialog(IDOK); }
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnClose() {
  // Closing acts as Cancel only while the Cancel button is enabled or absent. Otherwise the
  // request is swallowed, since the close event is not skipped for a linked dialog.
  const wxWindow* cancel = GetDlgItem(IDCANCEL);
  if (!cancel || cancel->IsThisEnabled()) SendCommand(IDCANCEL);
}

void CDialog::OnTimer(int) {}
bool CDialog::PreTranslateMessage(const KeyMessage&) { return false; }
wxWindow* CDialog::CreateCustomControl(wxWindow*, const res::ControlTemplate&, const wxRect&) { return nullptr; }

// ---- Message map

void CDialog::OnCommand(int id, std::function<void()> handler) { m_commandHandlers[id] = std::move(handler); }

void CDialog::OnNotify(int id, Notify code, std::function<void()> handler) {
  // call takes its copy of handler before the switch, so moving handler into the command table for
  // BN_CLICKED leaves nothing broken.
  const auto call = [handler](wxEvent& event) {
    handler();
    // Focus and mouse events go on to the control's own handling.
    if (!event.IsCommandEvent()) event.Skip();
  };
  switch (code) {
    case Notify::BN_CLICKED: OnCommand(id, std::move(handler)); break;
    case Notify::EN_CHANGE:
    // Both notifications map to wxEVT_TEXT, so a combo box notifies on every change to its text.
    case Notify::CBN_EDITCHANGE: OnItemEvent(id, wxEVT_TEXT, call); break;
    case Notify::EN_SETFOCUS: OnItemEvent(id, wxEVT_SET_FOCUS, call); break;
    case Notify::EN_KILLFOCUS: OnItemEvent(id, wxEVT_KILL_FOCUS, call); break;
    case Notify::CBN_SELCHANGE: OnItemEvent(id, wxEVT_COMBOBOX, call); break;
    case Notify::TVN_SELCHANGED: OnItemEvent(id, wxEVT_TREE_SEL_CHANGED, call); break;
    case Notify::TVN_SELCHANGING: OnItemEvent(id, wxEVT_TREE_SEL_CHANGING, call); break;
    // A click is reported on the release of the left button.
    case Notify::NM_CLICK: OnItemEvent(id, wxEVT_LEFT_UP, call); break;
    case Notify::NM_DBLCLK: OnItemEvent(id, wxEVT_LEFT_DCLICK, call); break;
    case Notify::LVN_ITEMCHANGED:
      // One handler hears both selection and deselection, as a single item-changed notification.
      OnItemEvent(id, wxEVT_LIST_ITEM_SELECTED, call);
      OnItemEvent(id, wxEVT_LIST_ITEM_DESELECTED, call);
      break;
    case Notify::NM_LINKCLICK: OnItemEvent(id, EVT_LABEL_NOTIFY, call); break;
  }
}

void CDialog::SetCancelLikeButtons(std::initializer_list<int> ids) { m_cancelLikeButtons.insert(ids.begin(), ids.end()); }

void CDialog::UseFocusColours(std::initializer_list<int> editIds) {
  // A read-only edit keeps its colour (a locked field stays grey), focused or not.
  const auto recolour = [this](int id, COLORREF colour) {
    // The edit is looked up by id at each focus change, so its editable state is judged at that
    // moment.
    if (auto* edit = GetItem<CColorEdit>(id); edit && edit->IsEditable()) edit->SetBkColor(colour);
  };
  for (int id : editIds) {
    OnNotify(id, Notify::EN_SETFOCUS, [recolour, id] { recolour(id, CColorEdit::kFocusColour); });
    OnNotify(id, Notify::EN_KILLFOCUS, [recolour, id] { recolour(id, CColorEdit::kNoFocusColour); });
  }
}

void CDialog::UseFlatEdits(std::initializer_list<int> editIds) { m_flatEdits.insert(editIds.begin(), editIds.end()); }

void CDialog::WindowHandle::Post(std::function<void(CDialog&)> fn) const {
  // The link is copied into the posted call and checked when it runs, so a dialog destroyed in
  // between is skipped.
  ui::RunOnUi([link = m_link, fn = std::move(fn)] {
    if (IsLinked(link)) fn(*link->dialog);
  });
}

void CDialog::WindowHandle::PostAfterNextFrame(std::function<void(CDialog&)> fn) const {
  // A live dialog is needed now to find its window. The call is dropped too if the link breaks
  // before the next frame.
  if (!IsLinked(m_link)) return;
  ui::AfterNextFrame(*m_link->dialog->GetWindow(), [link = m_link, fn = std::move(fn)] {
    if (IsLinked(link)) fn(*link->dialog);
  });
}

bool CDialog::WindowHandle::RunAndWait(const std::function<void(CDialog&)>& fn) const {
  // Returns false when the dialog is gone by the time the UI thread runs the call. this and fn are
  // captured by reference because the caller waits.
  return ui::RunOnUiAndWait([this, &fn] {
    if (!IsLinked(m_link)) return false;
    fn(*m_link->dialog);
    return true;
  });
}

std::optional<CDialog::RunHold> CDialog::BeginRun() {
  // Fails without a link or window, or while an earlier run's state is still alive, so only one
  // run goes on at a time.
  if (!m_link || !m_window || IsRunGoingOn()) return std::nullopt;
  // The last copy of the hold may go on a worker: the input blocks are then given up on the UI thread,
  // by the posted call that takes the state over; the worker keeps no share of it.
  std::shared_ptr<RunState> state(new RunState, [](RunState* ended) {
    std::unique_ptr<RunState> owned(ended);
    if (!ui::IsUiThread()) ui::RunOnUiForCleanup([handed = std::shared_ptr<RunState>(std::move(owned))] {});
  });
  state->dialogInput = std::make_unique<ui::InputBlock>(m_window);
  // The main window is blocked only when the dialog is not inside it, so that block does not cover
  // the dialog itself.
  if (wxWindow* main = ui::GetMainWindow(); main && main != wxGetTopLevelParent(m_window)) {
    state->mainWindowInput = std::make_unique<ui::InputBlock>(main);
  }
  // The link holds the state weakly: the run lasts while any RunHold copy keeps the state alive,
  // and IsRunGoingOn reads its expiry.
  m_link->run = state;
  return RunHold(std::move(state));
}

bool CDialog::IsRunGoingOn() const { return m_link && !m_link->run.expired(); }

// ---- Window making

wxFont CDialog::TemplateFontForScreen() const {
  // The template's font is sized for the screen's vertical DPI; without a template the normal font
  // is used.
  return m_template ? ui::MakeTemplateFont(*m_template, ui::ScreenDpiY()) : *wxNORMAL_FONT;
}

wxSize CDialog::TemplateSizeForScreen() const {
  if (!m_template) return {};
  const ui::BaseUnits base = ui::MeasureBaseUnits(TemplateFontForScreen());
  // Dialog units convert through base units measured on that font, so the same template grows and
  // shrinks with the font.
  return {ui::DluToPixelsX(m_template->cx, base), ui::DluToPixelsY(m_template->cy, base)};
}

bool CDialog::BuildWindow(wxWindow* window) {
  m_window = window;
  m_link = std::make_shared<WindowLink>(WindowLink{this, {}});
  m_ended = false;
  m_endCode = 0;
  ui::FollowFocus();
  window->SetName(wxString::Format("dialog%d", m_templateId));
  window->SetFont(TemplateFontForScreen());
  if (m_template) {
    window->SetLabel(m_template->caption ? m_template->caption : L"");
    // The template's size sets the client area, not the outer frame.
    window->SetClientSize(TemplateSizeForScreen());
    CreateControls();
  }
  BindWindowEvents();
  // OnInitDialog runs once every control and window event is in place, and its result becomes
  // BuildWindow's.
  return OnInitDialog();
}

void CDialog::CreateControls() {
  const wxFont font = TemplateFontForScreen();
  const ui::BaseUnits base = ui::MeasureBaseUnits(font);
  const auto makeCustom = [this](wxWindow* parent, const res::ControlTemplate& control, const wxRect& place) {
    return CreateCustomControl(parent, control, place);
  };
  for (const res::ControlTemplate& control : m_template->controls) {
    const wxRect place = ui::DluToPixels(control.x, control.y, control.cx, control.cy, base);
    wxWindow* item = ui::CreateTemplateControl(m_window, control, place, makeCustom);
    item->SetFont(font);
    ui::PlaceTemplateControl(item, place);
    // A language key replaces the template's text once the control exists and has its font.
    if (control.langKey) SetControlText(item, LangText(control.langKey));
    if (control.hidden) item->Hide();
    if (m_flatEdits.contains(control.id)) ui::ShowThinFrame(item);
    if (control.style & WS_DISABLED) item->Disable();
    if (auto* button = dynamic_cast<wxButton*>(item); button && (control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      button->SetDefault();
    }
    if (auto* action = dynamic_cast<CActionButton*>(item)) action->SetCancelLike(m_cancelLikeButtons.contains(control.id));
    BindItemEvents(item, control);
  }
}

void CDialog::BindItemEvents(wxWindow* item, const res::ControlTemplate& control) {
  const auto link = m_link;
  const int id = control.id;
  item->Bind(wxEVT_CHAR, [link, id](wxKeyEvent& event) {
    // Each typed character is offered to PreTranslateMessage with the control's template id; true
    // swallows it by leaving the event unskipped.
    if (IsLinked(link) && link->dialog->PreTranslateMessage({WM_CHAR, static_cast<unsigned>(event.GetUnicodeKey()), id})) {
      return;
    }
    event.Skip();
  });
  // Pasted text goes through the same filter as typed text: each character is offered as typed, and
  // the characters the dialog swallows are left out of what the paste writes.
  if (auto* edit = dynamic_cast<wxTextCtrl*>(item)) {
    item->Bind(wxEVT_TEXT_PASTE, [link, id, edit](wxClipboardTextEvent& event) {
      if (!IsLinked(link) || !edit->IsEditable()) {
        event.Skip();
        return;
      }
      const std::optional<std::wstring> pasted = ClipboardText();
      if (!pasted) {
        event.Skip();
        return;
      }
      std::wstring kept;
      for (const wchar_t c : *pasted) {
        if (!link->dialog->PreTranslateMessage({WM_CHAR, static_cast<unsigned>(c), id})) kept += c;
      }
      // An unchanged paste is left to the control. Otherwise only the kept characters are written.
      // Example: if the dialog swallows letters, pasting "12a3" writes "123".
      if (kept == *pasted) {
        event.Skip();
        return;
      }
      edit->WriteText(kept);  // in place of the selection
    });
  }
  // Controls with id -1 keep the key and paste filters but get no command or item binders, since
  // those work by id.
  if (id == -1) return;

  const auto command = [link, id](wxCommandEvent&) {
    if (IsLinked(link)) link->dialog->SendCommand(id);
  };
  // Only these three kinds send their id as a command; other kinds are heard through registered
  // item binders.
  if (control.kind == res::ControlKind::PushButton) item->Bind(wxEVT_BUTTON, command);
  if (control.kind == res::ControlKind::CheckBox) item->Bind(wxEVT_CHECKBOX, command);
  if (control.kind == res::ControlKind::RadioButton) item->Bind(wxEVT_RADIOBUTTON, command);

  // Several binders may match one id, and all of them run, in the order they were registered.
  for (const ItemBinder& binder : m_itemBinders) {
    if (binder.id == id) binder.bind(item, link);
  }
}

void CDialog::BindWindowEvents() {
  const auto link = m_link;
  wxWindow* window = m_window;
  // The char hook sees keys before the focused control does, which lets the dialog take Enter and
  // Escape first.
  window->Bind(wxEVT_CHAR_HOOK, [link](wxKeyEvent& event) {
    if (IsLinked(link)) {
      link->dialog->OnCharHook(event);
    } else {
      event.Skip();
    }
  });
  window->Bind(wxEVT_SHOW, [link, window](wxShowEvent& event) {
    // Only the dialog window's own show events count.
    if (IsLinked(link) && event.GetEventObject() == window) {
      // A message of the dialog does not stay over a dialog that has gone from view.
      if (!event.IsShown()) ui::EndMessageBoxesOf(window);
      link->dialog->OnShowWindow(event.IsShown());
    }
    event.Skip();
  });
  window->Bind(wxEVT_CLOSE_WINDOW, [link](wxCloseEvent& event) {
    if (IsLinked(link)) {
      link->dialog->OnClose();
    } else {
      event.Skip();
    }
  });
  window->Bind(wxEVT_MENU, [link](wxCommandEvent& event) {
    if (IsLinked(link)) link->dialog->SendCommand(event.GetId());
  });
  window->Bind(wxEVT_TIMER, [link](wxTimerEvent& event) {
    if (IsLinked(link)) link->dialog->OnTimer(event.GetId());
  });
  // The object check ignores destroy events that come from any window other than the dialog's.
  window->Bind(wxEVT_DESTROY, [link, window](wxWindowDestroyEvent& event) {
    if (IsLinked(link) && event.GetEventObject() == window) link->dialog->ReleaseWindow();
    event.Skip();
  });
  for (const auto& bind : m_windowBinders) bind(window, link);
}

void CDialog::ReleaseWindow() {
  if (m_link) {
    // Input blocks are given up at once, even while RunHold copies are still held, since the
    // window they block is going.
    if (const std::shared_ptr<RunState> run = m_link->run.lock()) run->ReleaseInput();
    m_link->dialog = nullptr;
  }
  m_link.reset();
  m_timers.clear();
  m_window = nullptr;
  m_modalRunning = false;
}

// ---- Keys

void CDialog::OnCharHook(wxKeyEvent& event) {
  // Every key goes first to PreTranslateMessage as a key-down, with its virtual key and the
  // focused control's id. Enter and Escape are handled only without modifiers.
  if (PreTranslateMessage({WM_KEYDOWN, VirtualKey(event), FocusedItemId()})) return;
  if (!event.HasAnyModifiers() && HandleDialogKey(event.GetKeyCode())) return;
  event.Skip();
}

bool CDialog::HandleDialogKey(int keyCode) {
  if (keyCode == WXK_RETURN || keyCode == WXK_NUMPAD_ENTER) {
    wxWindow* focus = wxWindow::FindFocus();
    // A multi-line edit that asked for Enter keeps the key for a new line.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(focus); edit && edit->IsMultiLine() && edit->HasFlag(wxTE_PROCESS_ENTER)) {
      return false;
    }
    // A focused push button of this dialog with an id of its own is pressed by Enter, ahead of the
    // default button.
    if (focus && focus->GetParent() == m_window && ui::IsPushButton(focus) && ui::GetDlgCtrlID(focus) != -1) {
      SendCommand(ui::GetDlgCtrlID(focus));
      return true;
    }
    const int id = DefaultButtonId();
    const wxWindow* button = GetDlgItem(id);
    // The default command is sent unless its button exists and is disabled; Enter is consumed
    // either way.
    if (!button || button->IsThisEnabled()) SendCommand(id);
    return true;
  }
  if (keyCode == WXK_ESCAPE) {
    const wxWindow* cancel = GetDlgItem(IDCANCEL);
    if (!cancel || cancel->IsThisEnabled()) SendCommand(IDCANCEL);
    return true;
  }
  return false;
}

// The first template push button with the default-push style wins. IDOK is the answer when there
// is none, even if no control has that id.
int CDialog::DefaultButtonId() const {
  if (m_template) {
    for (const res::ControlTemplate& control : m_template->controls) {
      if (control.kind == res::ControlKind::PushButton && (control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
        return control.id;
      }
    }
  }
  return IDOK;
}

int CDialog::FocusedItemId() const {
  // Walks up from the focus to a direct child of the window, so focus on an inner part of a
  // control reports that control's id. 0 means the focus is outside the dialog.
  for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent()) {
    if (w->GetParent() == m_window) return ui::GetDlgCtrlID(w);
  }
  return 0;
}
