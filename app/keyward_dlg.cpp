#include "app/keyward_dlg.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <filesystem>

#include "app/about_dlg.h"
#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "core/log.h"
#include "core/web_address.h"
#include "platform/install_settings.h"
#include "platform/online_check.h"
#include "platform/download.h"
#include "platform/process_start.h"
#include "platform/write_mend.h"
#include "platform/text_convert.h"
#include "token/p11_session.h"
#include "token/user_pin_prompt.h"
#include "ui/bitmap_picture.h"
#include "ui/colour.h"
#include "ui/dir_tree_ctrl.h"
#include "ui/fonts.h"
#include "ui/label.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/open_link.h"
#include "ui/paint_ahead.h"
#include "ui/ticker.h"
#include "ui/ui_bridge.h"
#include "ui/input_block.h"
#include "ui/modal_stack.h"
#include "ui/wait_dialog.h"
#include "ui/web_view.h"
#include "ui/window_frame.h"
#include "ui/worker_threads.h"
#include "update/updater_file.h"
#include "ws/call_cut_off.h"
#include "ws/refusal_notice.h"

namespace {

constexpr const char* kCompanionProgram = "zel_rar11_v1_certd.exe";
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = 0x0000FF;
// The timer's ticks (a second each) the start waits for the window's first frame before its work
// begins without it.
constexpr int kTicksBeforeStartWithoutFrame = 3;

}  // namespace

CKeywardDlg::CKeywardDlg()
    : CPopupDialog(102),
      m_ownModules{{ModuleUse::kWebPages, ui::WebViewModulePath()}, {ModuleUse::kDownloads, download::ModulePath()}},
      m_syncPages({m_confirmCertInfo, m_cusInfo, m_regCert, m_reIssueCert, m_confirmReq, m_autoRenew},
                  [this] { return EnrolmentProfiles{m_provinces, m_pDefaultProfiles, m_pProfilesAndCAs}; }) {
  OnNotify(kTreeId, Notify::TVN_SELCHANGING, [this] { OnTvnSelchangingTree(); });
  OnNotify(kTreeId, Notify::TVN_SELCHANGED, [this] { OnTvnSelchangedTree(); });
  OnNotify(kTreeId, Notify::NM_CLICK, [this] { OnNMClickTree(); });
  // A click changes the selection on the button's way down: what was selected before it tells a
  // repeated click from a new choice. A quick second click comes down as a double click.
  for (const auto buttonDown : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK}) {
    OnItemEvent(kTreeId, buttonDown, [this](wxMouseEvent& event) {
      m_selectedAtMouseDown = m_tree ? m_tree->GetSelection() : wxTreeItemId();
      event.Skip();
    });
  }
  OnItemEvent(kBannerId, wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) { ShowAboutMenu(); });
  OnCommand(kAboutCommand, [this] { OnSysCommand(kAboutCommand); });
  // A failed login of the renewal prompt leaves the session logged out: the PIN gate asks again.
  m_autoRenew.m_onSessionLoggedOut = [self = WeakSelf()] {
    PostTo(self, [](CKeywardDlg& dlg) { dlg.OnSessionLoggedOut(); });
  };
  // A deletion that took a certificate off the token may end after its page has closed.
  m_certDelete.m_onCertificateRemoved = [self = WeakSelf()] {
    PostTo(self, [](CKeywardDlg& dlg) { dlg.FollowTokenCertificates(); });
  };
  OnWindowEvent(wxEVT_MOTION, [this](wxMouseEvent& event) {
    OnMouseMove(event.GetPosition());
    event.Skip();
  });
  OnWindowEvent(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
    OnLButtonUp(event.GetPosition());
    event.Skip();
  });
  OnWindowEvent(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
    if (event.GetActive()) OnActivate();
    event.Skip();
  });
  // The window's first paint comes in its first frame on the screen, once the X server has mapped it
  // (through the window manager, where there is one): the work of the start waits for the end of that
  // frame, not for a frame counted from the show, which tells nothing of what was drawn.
  OnWindowEvent(wxEVT_PAINT, [this](wxPaintEvent& event) {
    if (!std::exchange(m_bPainted, true)) {
      GetWindowHandle().PostAfterNextFrame([](CDialog& dialog) { static_cast<CKeywardDlg&>(dialog).BeginStartWork(); });
    }
    event.Skip();
  });
}

CKeywardDlg::~CKeywardDlg() {
  m_self.reset();
  m_stopDownloads->store(true);
  m_bRunSlotThread->store(false);
  SetUserPinPrompt({});
  ws::SetRefusalHandler({});
  ui::SetHeldCloseListener({});
  DestroyWindow();
}

void CKeywardDlg::PostTo(const Self& self, std::function<void(CKeywardDlg&)> fn) {
  ui::RunOnUi([self, fn = std::move(fn)] {
    const auto alive = self.lock();
    if (alive && *alive && (*alive)->IsWindow()) fn(**alive);
  });
}

void CKeywardDlg::DoDataExchange() {
  m_banner = GetItem<CBitmapPicture>(kBannerId);
  m_tree = GetItem<CDirTreeCtrl>(kTreeId);
  m_host = GetDlgItem(kHostId);
  m_ticker = GetItem<CTicker>(kTickerId);
  m_label = GetItem<CLabel>(kLabelId);
}

bool CKeywardDlg::OnInitDialog() {
  DoDataExchange();
  ui::SetMainWindow(GetWindow());
  CWaitDialog::FollowQuestions();
  m_helpKey = std::make_unique<HelpKey>([this] { OnSysCommand(kAboutCommand); });
  ui::SetHeldCloseListener([this](wxWindow& window) {
    if (&window == GetWindow()) OnCloseHeld();
  });
  // Once its modal run has begun, which marks the window modal to the window manager too.
  wxTheApp->CallAfter([window = wxWeakRef<wxWindow>(GetWindow())] {
    if (auto* frame = dynamic_cast<wxTopLevelWindow*>(window.get())) ui::ShowAsPlainWindow(*frame);
  });
  ws::SetRefusalHandler(
      [](const std::wstring& message) { ui::MessageBox(nullptr, message, LangText(L"90="), MB_ICONERROR); });
  SetUserPinPrompt([self = WeakSelf()]() {
    return ui::RunOnUiAndWait([&self]() -> std::optional<std::wstring> {
      const auto alive = self.lock();
      if (!alive || !*alive) return std::nullopt;
      CPassword& prompt = (*alive)->m_password;
      if (prompt.DoModal() != IDOK) return std::nullopt;
      return std::exchange(prompt.m_strPassword, std::wstring());
    });
  });

  // Each step of the ticker repaints the window under it: the theme's colours are made the window's
  // own, so that a paint does not ask the theme for them again, and the theme draws its background
  // without an erase step of the toolkit's (nobody handles one).
  GetWindow()->SetOwnBackgroundColour(GetWindow()->GetBackgroundColour());
  GetWindow()->SetOwnForegroundColour(GetWindow()->GetForegroundColour());
  GetWindow()->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
  m_label->SetText(L"").SetFontBold(true).SetBkColor(0xC34E43).SetTextColor(kWhite).SetFontSize(10);
  m_label->Hide();
  m_strConfigId32.clear();
  m_strConfigId11.clear();
  m_strMenuLinkUrl.clear();
  m_strMenuLinkName.clear();
  m_strWsUrl = install::Get(install::kServiceEndpoint);
  m_strDownloadBaseUrl = Utf8ToWide(install::Get(install::kDownloadBaseUrl));
  m_clrTickerBack = {kWhite, kWhite};
  m_clrTickerText = kRed;
  m_strTickerText = LangText(L"74=");
  m_strLinkUrl = LangText(L"75=");
  ApplyTicker();
  m_bOnlineServices = 1;
  m_bAllowMultipleCerts = 0;
  m_bRunSlotThread->store(true);
  m_bLoggedIn = 0;
  m_bNoCertificate = 1;
  m_nConfigId01 = 30;
  StartCompanionProgram();
  ScaleFromTemplate();

  PlaceEmbeddedPages();
  m_regCert.m_bPreparedRequest = false;
  m_reIssueCert.m_bPreparedRequest = true;

  m_tree->SetFont(ui::MakeTitleFont());
  m_tree->SetBackgroundColour(ui::ToWxColour(kWhite));
  FillTree();
  m_tree->Disable();

  m_banner->SetBitmap(2018);
  if (CBitmapPicture* fallback = m_about.fallback()) fallback->SetBitmap(2019);
  m_about.m_strUrl.clear();
  m_about.StartNavigate();
  SetTimer(kTimerId, 1000);
  m_nTimer = kTimerId;
  SetWindowText(L"ZEL Keyward 1.0");
  // The configuration worker starts after the window's first frame (BeginStartWork, from the first paint).
  return true;
}

// The start ends with the window's first frame, drawn whole; what it set going comes after it. The
// configuration worker's first download loads the download module and its libraries, and while the
// loader is busy with them the UI thread waits for it wherever it needs the loader too (a library of
// the toolkit's, a thread started): begun with the window, it held the first frame back.
void CKeywardDlg::BeginStartWork() {
  if (std::exchange(m_bStartWorkBegun, true)) return;
  StartConfigThread();
}

// Each embedded page's window is made the first time the page shows (or has work that shows in it),
// so that the window starts with the web panel alone. Made, it fills the host and takes the titles'
// font; the popups set their titles' font themselves whenever they open.
void CKeywardDlg::PlaceEmbeddedPages() {
  const auto place = [this](std::initializer_list<int> titleIds, std::function<void(CPageDialog&)> then = {}) {
    return [this, titleIds = std::vector<int>(titleIds), then](CPageDialog& page) {
      page.MoveWindow(wxRect(wxPoint(0, 0), m_host->GetClientSize()));
      const wxFont titleFont = ui::MakeTitleFont();
      for (const int id : titleIds) page.SetItemFont(id, titleFont);
      if (then) then(page);
    };
  };
  m_about.CreateWhenShown(m_host, place({}));
  m_pinCode.CreateWhenShown(m_host, place({1110}));
  m_resetPin.CreateWhenShown(m_host, place({165, 170}));
  m_update.CreateWhenShown(m_host, place({1121}));
  m_certificates.CreateWhenShown(m_host, place({1123}, [this](CPageDialog&) { m_certificates.ShowLoginMode(); }));
  m_tokenInfo.CreateWhenShown(m_host, place({1261}));
  m_changeTokenName.CreateWhenShown(m_host, place({2138, 2133}));
}

// Without its modules the program has no web panel or no downloads: the holder is told so, and what to
// change, rather than left with a log line. The notice stands over the window alone: the token's work,
// whose pages would open over it, begins once it has gone.
void CKeywardDlg::OnModulesChecked(const std::vector<RefusedModule>& refused) {
  if (refused.empty()) return;
  m_bModulesNoticeStanding = true;
  MessageBox(ModulesOffNotice(refused, BuildFolders()), LangText(L"90="), MB_ICONWARNING);
  m_bModulesNoticeStanding = false;
  if (std::exchange(m_bWatcherWaitsForNotice, false)) StartSlotWatcher();
}

void CKeywardDlg::StartCompanionProgram() {
  const std::filesystem::path folder = ReadHklmString(ProductKeyPath(), L"Path");
  if (folder.empty()) return;
  const std::filesystem::path program = folder / kCompanionProgram;
  std::error_code error;
  if (!std::filesystem::is_regular_file(program, error)) return;
  if (const process_start::Started started = process_start::Start(program.string(), {}, folder.string()); !started) {
    WriteLog("CException Open certd (errno %d)", started.error);
  }
}

bool CKeywardDlg::PreTranslateMessage(const KeyMessage& message) {
  if (message.message != WM_KEYDOWN) return false;
  return message.key == VK_RETURN;
}

// GTK windows have no system menu: the About entry sits in the banner's menu.
void CKeywardDlg::ShowAboutMenu() {
  const std::wstring entry = LangText(L"91=");
  if (entry.empty()) return;
  wxMenu menu;
  menu.Append(kAboutCommand, entry);
  m_banner->PopupMenu(&menu);
}

void CKeywardDlg::OnSysCommand(unsigned command) {
  if ((command & 0xFFF0) != kAboutCommand) return;
  CAboutDlg about;
  about.DoModal();
}

void CKeywardDlg::OnTimer(int) {
  // A window that draws no frame (shown minimised, or under a compositor that holds its frames) would
  // never watch the slots: after a few ticks the start's work begins without the frame.
  if (!m_bStartWorkBegun && ++m_nTicksWithoutStartWork >= kTicksBeforeStartWithoutFrame) {
    WriteLog("The main window drew no frame in its first %d s: its start goes on without one",
             kTicksBeforeStartWithoutFrame);
    BeginStartWork();
  }
  // The first tick comes a second after the window is up: the wait window of the first token work is
  // made then rather than when the token is put in, and the pages the tree shows are made ahead; never
  // before the start's work has begun, after the window's first frame, which a slow machine may draw
  // later than that.
  if (m_bStartWorkBegun) {
    CWaitDialog::MakeWindowAhead();
    if (!m_bMakingPagesAhead) MakeNextPageAhead();
  }
  update::StartUpdaterWhenReady(m_update.m_bUpdateReady);
}

// Making a page's window, and drawing it for the first time in a process, is several milliseconds of
// the UI thread each: made ahead, one a turn, the click that first shows a page only shows it. Not
// while token work runs, whose results the holder waits for.
void CKeywardDlg::MakeNextPageAhead() {
  m_bMakingPagesAhead = false;
  if (m_bTokenWorkRunning || m_bSlotEventRunning) return;
  for (CPageDialog* page : std::initializer_list<CPageDialog*>{&m_certificates, &m_tokenInfo, &m_pinCode,
                                                                 &m_changeTokenName, &m_resetPin, &m_update}) {
    if (page->IsWindow() || !page->MakeDeferredWindow()) continue;
    m_bMakingPagesAhead = true;
    // On a turn of its own: drawn off-screen once, the page's first show finds its fonts loaded.
    GetWindowHandle().Post([page](CDialog& dialog) {
      if (page->IsWindow()) ui::PaintAhead(*page->GetWindow());
      dialog.GetWindowHandle().Post([](CDialog& next) { static_cast<CKeywardDlg&>(next).MakeNextPageAhead(); });
    });
    return;
  }
}

void CKeywardDlg::OnCancel() { OnClose(); }

void CKeywardDlg::OnClose() {
  KillTimer(kTimerId);
  m_nTimer = 0;
  ui::BeginShutdown();
  // Workers waiting for the service or a download end now rather than when their time-outs pass.
  ws::CutOffCalls();
  m_stopDownloads->store(true);
  P11Finalize();
  m_bRunSlotThread->store(false);
  EndDialog(IDCANCEL);
}

void CKeywardDlg::OnCloseHeld() {
  WriteLog("Close asked during a run: the program closes once the run has ended");
  KillTimer(kTimerId);
  m_nTimer = 0;
  ui::RefuseNewModalWindows();
  CWaitDialog::SayTheProgramIsClosing();
  ws::CutOffCalls();
  m_stopDownloads->store(true);
}

void CKeywardDlg::ApplyTicker() {
  m_ticker->SetBackgroundColor(m_clrTickerBack[0]);
  m_ticker->SetTicker(m_strTickerText, m_clrTickerText, kRed, L"Arial", 16, 2, CTicker::kModeOneColour);
}

void CKeywardDlg::OnMouseMove(const wxPoint& clientPoint) {
  const bool inside = m_ticker->GetScreenRect().Contains(GetWindow()->ClientToScreen(clientPoint));
  GetWindow()->SetCursor(inside ? m_hHandCursor : m_hArrowCursor);
}

void CKeywardDlg::OnLButtonUp(const wxPoint& clientPoint) {
  if (!m_ticker->GetScreenRect().Contains(GetWindow()->ClientToScreen(clientPoint))) return;
  // The address comes from a language text, the configuration or the service: only a web address
  // is opened.
  ui::StartWorker("link open", [url = m_strLinkUrl] {
    if (IsOnline() && IsWebAddress(url)) ui::OpenLink(url);
  });
}

void CKeywardDlg::OnActivate() {
  if (m_certificates.m_bLoggedIn) {
    m_certificates.SetItemBitmap(108, 2006);
    return;
  }
  m_certificates.SetItemBitmap(108, 2004);
  // The PIN edit takes the keys only where the user can see it.
  if (m_certificates.GetWindow() && m_certificates.GetWindow()->IsShown()) m_certificates.SetItemFocus(130);
}
