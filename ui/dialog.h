#pragma once

#include <wx/event.h>
#include <wx/font.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "res/dialog_template.h"
#include "ui/win_types.h"

class wxDialog;

// What a dialog can be told about one of its controls (the notifications of the dialogs' message maps).
enum class Notify {
  BN_CLICKED,       // a button, check box or radio button was clicked
  EN_CHANGE,        // an edit's text changed
  EN_SETFOCUS,      // an edit got the focus
  EN_KILLFOCUS,     // an edit lost the focus
  CBN_SELCHANGE,    // the user picked another item of a combo box
  CBN_EDITCHANGE,   // the user changed the text of an editable combo box
  TVN_SELCHANGED,   // a tree's selection changed
  TVN_SELCHANGING,  // a tree's selection is about to change
  NM_CLICK,         // a click on a tree
  NM_DBLCLK,        // a double click on a tree
  LVN_ITEMCHANGED,  // a list item was selected or deselected
  NM_LINKCLICK,     // a label that notifies its parent was clicked
};

// A key on its way to a control of the dialog: WM_KEYDOWN with a virtual key (VK_RETURN, VK_ESCAPE,
// letters as upper-case ASCII, ...) or WM_CHAR with the character typed.
struct KeyMessage {
  unsigned message = 0;
  unsigned key = 0;
  int itemId = 0;  // the control with the focus (its template id), 0 when none
};

// The base of every dialog of the program, built from a template (res/dialog_template.h) whose ids
// stay the window ids. The object lives without a window; its kind makes the window: CPageDialog
// an embedded page in a host, CPopupDialog a modal (or modeless) popup. Controls are reached by id.
// Handlers are declared once, usually in the constructor, like a message map, and hold for every
// window the dialog makes. Keys go the dialogs' way: Enter presses the focused push button or else the
// default button (IDOK unless the template names another), Escape and the close box send IDCANCEL;
// commands with no handler of their own reach OnOK (IDOK) and OnCancel (IDCANCEL).
// Everything here runs on the UI thread, except what says otherwise.
class CDialog {
 protected:
  // The tie between a window and its dialog object, cut when the dialog lets go of the window, so that
  // late events of a window on its way out never reach the object.
  struct WindowLink;
  struct RunState;

 public:
  explicit CDialog(int templateId);                         // a template of the program
  explicit CDialog(const res::DialogTemplate& dialogTemplate);  // a template the caller keeps alive
  virtual ~CDialog();
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // The window of one run as a worker sees it: work handed to it reaches the dialog on the UI thread
  // only while that same window lives, never a window the dialog makes later (a later DoModal of the
  // same popup). Copyable; used from any thread.
  class WindowHandle {
   public:
    WindowHandle() = default;
    // Runs fn later on the UI thread, when the window still lives then; dropped otherwise.
    void Post(std::function<void(CDialog&)> fn) const;
    // Runs fn on a turn after the toolkit has drawn its next frame of the window (ui::AfterNextFrame),
    // when the window still lives then; dropped otherwise. UI thread only.
    void PostAfterNextFrame(std::function<void(CDialog&)> fn) const;
    // Runs fn on the UI thread and waits for it; false when the window had gone (or shutdown began).
    bool RunAndWait(const std::function<void(CDialog&)>& fn) const;

   private:
    friend class CDialog;
    explicit WindowHandle(std::shared_ptr<WindowLink> link) : m_link(std::move(link)) {}
    std::shared_ptr<WindowLink> m_link;
  };
  // The handle on the window that exists now (a handle on nothing when there is none).
  WindowHandle GetWindowHandle() const { return WindowHandle(m_link); }

  // One run of the dialog's work on a worker, which holds it (a copy of the hold) from its start to its
  // end. While a run goes on in the dialog's window no other starts there, however it is asked for (a
  // button, Enter, a double click), and the user's input is held back from that window and from the
  // main window (ui::InputBlock); what the program does to them goes on, and the windows the run opens
  // take input as usual. The run ends when the last copy of its hold goes, from any thread, and its
  // input block also when its window goes; a run never holds back a later window of the dialog.
  class RunHold {
   public:
    RunHold() = default;

   private:
    friend class CDialog;
    explicit RunHold(std::shared_ptr<RunState> state) : m_state(std::move(state)) {}
    std::shared_ptr<RunState> m_state;
  };
  // Begins a run in the window that exists now; nothing while one goes on there or without a window.
  std::optional<RunHold> BeginRun();
  bool IsRunGoingOn() const;

  int GetTemplateId() const { return m_templateId; }
  const res::DialogTemplate* GetTemplate() const { return m_template; }

  // The window while it exists, else nullptr.
  wxWindow* GetWindow() const { return m_window; }
  bool IsWindow() const { return m_window != nullptr; }

  // Controls.
  wxWindow* GetDlgItem(int id) const;
  template <class Control>
  Control* GetItem(int id) const {
    return dynamic_cast<Control*>(GetDlgItem(id));
  }
  void SetDlgItemText(int id, const std::wstring& text);
  void SetDlgItemLangText(int id, std::wstring_view key);  // the language text of a key such as "150="
  std::wstring GetDlgItemText(int id) const;
  // Empties every edit the user can type into (a change of each reaches the dialog as typing would).
  void ClearTypedText();
  void EnableItem(int id, bool enable = true);
  void ShowItem(int id, bool show = true);
  bool IsItemEnabled(int id) const;
  bool IsItemVisible(int id) const;
  void CheckDlgButton(int id, int check);  // BST_CHECKED or BST_UNCHECKED
  int IsDlgButtonChecked(int id) const;
  void SetItemFont(int id, const wxFont& font);
  void SetItemBitmap(int id, int bitmapId);  // a Picture or CBitmapPicture shows a bitmap resource
  void SetItemFocus(int id);

  // The window itself.
  void SetWindowText(const std::wstring& text);
  std::wstring GetWindowText() const;
  void ShowWindow(bool show);
  void EnableWindow(bool enable);
  void MoveWindow(const wxRect& place);
  void SetFont(const wxFont& font);
  // Ends the dialog with a code: a running modal loop returns it; a window that is not modal is hidden.
  void EndDialog(int code);
  // A message box owned by this dialog (caption, MB_ flags); from any thread, IDCANCEL during shutdown.
  int MessageBox(const std::wstring& text, const std::wstring& caption, unsigned type);
  void SetTimer(int timerId, int periodMs);
  void KillTimer(int timerId);

  // Lays the window out from its template at 96 dpi and gives it back its fonts (DialogFontScaler's
  // Apply and Restore at once, the last step of most pages' OnInitDialog).
  void ScaleFromTemplate();

  // Runs the command of a control as a click would (a handler, else OnOK / OnCancel).
  void SendCommand(int id);

  // Overridables.
  virtual bool OnInitDialog();  // after the controls exist, before the window shows
  virtual void OnShowWindow(bool show);
  virtual void OnOK();      // the IDOK command without a handler: ends with IDOK
  virtual void OnCancel();  // the IDCANCEL command without a handler: ends with IDCANCEL
  virtual void OnClose();   // the close box: the IDCANCEL command
  virtual void OnTimer(int timerId);
  // Every key before the dialog handles it; true swallows it. A paste into an edit offers each of its
  // characters as WM_CHAR too, and the swallowed ones are left out of what it writes.
  virtual bool PreTranslateMessage(const KeyMessage& message);
  // Makes a Custom control of the template; nullptr leaves an empty area.
  virtual wxWindow* CreateCustomControl(wxWindow* parent, const res::ControlTemplate& control, const wxRect& place);

 protected:
  static bool IsLinked(const std::shared_ptr<WindowLink>& link);

  // Message map: handlers declared before the window exists.
  void OnCommand(int id, std::function<void()> handler);
  void OnNotify(int id, Notify code, std::function<void()> handler);
  // Any wx event of a control (the handler takes the event); for what Notify does not name.
  template <class EventTag, class Handler>
  void OnItemEvent(int id, const EventTag& eventType, Handler handler) {
    m_itemBinders.push_back({id, [eventType, handler](wxWindow* item, const std::shared_ptr<WindowLink>& link) {
      item->Bind(eventType, [link, handler](auto& event) {
        if (IsLinked(link)) {
          handler(event);
        } else {
          event.Skip();
        }
      });
    }});
  }
  // Any wx event of the dialog's own window (mouse movement, activation, context menu, ...).
  template <class EventTag, class Handler>
  void OnWindowEvent(const EventTag& eventType, Handler handler) {
    m_windowBinders.push_back([eventType, handler](wxWindow* window, const std::shared_ptr<WindowLink>& link) {
      window->Bind(eventType, [link, handler](auto& event) {
        if (IsLinked(link)) {
          handler(event);
        } else {
          event.Skip();
        }
      });
    });
  }
  // Owner-drawn buttons are action buttons; these ids are the light-grey cancel-like ones.
  void SetCancelLikeButtons(std::initializer_list<int> ids);
  // These edits turn yellow with the focus and white without it.
  void UseFocusColours(std::initializer_list<int> editIds);
  // These edits (or a tree) get the thin flat border instead of the sunken one (ui/thin_frame.h).
  void UseFlatEdits(std::initializer_list<int> editIds);

  // Window making for the two kinds: builds the controls into a new empty window, runs OnInitDialog.
  bool BuildWindow(wxWindow* window);
  // ShowWindow(true) found no window: a kind that can make its window on demand makes it now.
  virtual bool MakeWindowToShow() { return false; }
  // The window has gone (destroyed, or its modal run ended): the dialog lets go of it.
  void ReleaseWindow();
  bool IsModalRunning() const { return m_modalRunning; }
  void SetModalRunning(bool running) { m_modalRunning = running; }
  // Whether EndDialog has run since the window was made, and with which code.
  bool HasEnded() const { return m_ended; }
  int GetEndCode() const { return m_endCode; }
  // The template's font as the screen shows it (what the dialog's controls get first).
  wxFont TemplateFontForScreen() const;
  wxSize TemplateSizeForScreen() const;

 private:
  struct ItemBinder {
    int id;
    std::function<void(wxWindow*, const std::shared_ptr<WindowLink>&)> bind;
  };

  void CreateControls();
  void BindWindowEvents();
  void BindItemEvents(wxWindow* item, const res::ControlTemplate& control);
  void OnCharHook(wxKeyEvent& event);
  bool HandleDialogKey(int keyCode);
  int DefaultButtonId() const;
  int FocusedItemId() const;

  int m_templateId;
  const res::DialogTemplate* m_template;
  wxWindow* m_window = nullptr;
  std::shared_ptr<WindowLink> m_link;
  bool m_modalRunning = false;
  bool m_ended = false;
  int m_endCode = 0;
  std::map<int, std::function<void()>> m_commandHandlers;
  std::vector<ItemBinder> m_itemBinders;
  std::vector<std::function<void(wxWindow*, const std::shared_ptr<WindowLink>&)>> m_windowBinders;
  std::set<int> m_cancelLikeButtons;
  std::set<int> m_flatEdits;
  std::map<int, std::unique_ptr<wxTimer>> m_timers;
};

// An embedded page: a child window of a host, shown and hidden by its owner.
class CPageDialog : public CDialog {
 public:
  using CDialog::CDialog;
  ~CPageDialog() override;

  // Makes the page's window inside the host (hidden unless the template says WS_VISIBLE).
  bool Create(wxWindow* host);
  void DestroyWindow();

  // Makes the window inside the host only when it is first needed: the first ShowWindow(true), or
  // MakeDeferredWindow. `place` then runs on the new window, before it shows (the owner puts it in
  // its place and gives it the owner's touches). Until then the page is an object without a window,
  // and what it is told about its controls is dropped.
  void CreateWhenShown(wxWindow* host, std::function<void(CPageDialog&)> place);
  // The deferred window made now, hidden (for work whose results show in it). False when the page
  // has no window and none deferred.
  bool MakeDeferredWindow();

 protected:
  bool MakeWindowToShow() override { return MakeDeferredWindow(); }

 private:
  wxWeakRef<wxWindow> m_deferredHost;
  std::function<void(CPageDialog&)> m_place;
};

// A popup: run modally by DoModal, or made modeless by Create.
class CPopupDialog : public CDialog {
 public:
  using CDialog::CDialog;
  ~CPopupDialog() override;

  // Makes the window, runs it modally and destroys it; returns the end code. The owner is the main
  // window unless given. From any thread (a worker's call runs on the UI thread through the bridge);
  // IDCANCEL without a window once shutdown has begun, -1 when it cannot run.
  int DoModal(wxWindow* owner = nullptr);

  // Makes the window modeless (owned by the main window unless given) and shows it (unless hidden by
  // the template is wanted: show = false).
  bool Create(wxWindow* owner = nullptr, bool show = true);
  void DestroyWindow();

  // The window's icon (the program's icon 128 unless set otherwise).
  void SetIconResource(int iconId) { m_iconId = iconId; }

 private:
  wxWindow* MakePopupWindow(wxWindow* owner);
  // Holds a fixed-size window at its laid-out size and centres it on its owner.
  void FitFrame(wxDialog& window) const;
  int m_iconId = 128;
};
