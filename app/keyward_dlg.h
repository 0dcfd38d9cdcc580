#pragma once

#include <wx/cursor.h>
#include <wx/treebase.h>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <p11-kit/pkcs11.h>

#include "app/about_page.h"
#include "app/help_key.h"
#include "app/inserted_token.h"
#include "app/modules_off.h"
#include "app/request_frame.h"
#include "app/sync/sync_page_runner.h"
#include "pages/certs/cert_delete.h"
#include "pages/certs/certificates.h"
#include "pages/certs/confirm_cert.h"
#include "pages/certs/confirm_cert_info.h"
#include "pages/certs/req_license.h"
#include "pages/enrol/re_issue_cert.h"
#include "pages/enrol/reg_cert.h"
#include "pages/enrol/req_confirm.h"
#include "pages/renewal/auto_renew.h"
#include "pages/renewal/confirm_req.h"
#include "pages/renewal/renew.h"
#include "pages/subscriber/auth_info.h"
#include "pages/subscriber/cus_info.h"
#include "pages/subscriber/req_change_info.h"
#include "pages/token/change_token_name.h"
#include "pages/token/forgot_pin.h"
#include "pages/token/password.h"
#include "pages/token/pin_code.h"
#include "pages/token/req_unlock.h"
#include "pages/token/reset_pin.h"
#include "pages/token/set_pin.h"
#include "pages/token/token_info.h"
#include "ui/dialog.h"
#include "ui/win_types.h"
#include "update/update_page.h"
#include "ws/service_values.h"

class CBitmapPicture;
class CDirTreeCtrl;
class CLabel;
class CTicker;

// The slot watcher's message to the main window: a slot changed; the slot travels with it.
inline constexpr unsigned WM_USER = 0x0400;
inline constexpr unsigned WM_SLOT_EVENT = WM_USER + 300;
// The command of the About entry (the banner's menu, F1).
inline constexpr unsigned kAboutCommand = 0x0010;

// The slot description of the token accepted as present; empty while none is. UI thread only.
extern std::string g_activeSlotName;

// The main window (template 102): the banner and the news ticker over the navigation tree and the page
// host. It owns every page, shows the embedded ones in its host (each made when first shown) and runs
// the popups, hands each page the service endpoint and the token's data before it shows it, downloads
// the configuration, watches the token slots and keeps the token's state.
//
// Its members are touched on the UI thread only. Workers (configuration, slot events, token reading,
// the PIN gate's login, the service requests) take copies of what they need when they start and hand
// their results back through the UI bridge; a result reaches the window only while it lives, and a
// result about a token only while that token is still the accepted one.
class CKeywardDlg : public CPopupDialog {
 public:
  static constexpr int kTimerId = 1224;
  static constexpr int kTreeId = 103;
  static constexpr int kHostId = 104;
  static constexpr int kBannerId = 105;
  static constexpr int kTickerId = 1005;
  static constexpr int kLabelId = 2176;

  CKeywardDlg();
  ~CKeywardDlg() override;

  bool OnInitDialog() override;
  // Enter never ends the main window; F1 opens the About box.
  bool PreTranslateMessage(const KeyMessage& message) override;
  void OnTimer(int timerId) override;
  void OnOK() override {}
  // Escape: the same way out as the close box.
  void OnCancel() override;
  // The way out: the timer stopped, shutdown begun, the module finalised (which ends the slot
  // watcher's wait), the watcher told to stop, the window ended.
  void OnClose() override;
  // A close asked while a run holds the window back: it comes again once the run has ended. Meanwhile the
  // run's service calls are cut off, it opens no further window, and the wait window says that the
  // program is closing.
  void OnCloseHeld();

  // A system command; the About entry (0x0010 to 0x001F) opens the About box.
  void OnSysCommand(unsigned command);
  // The window's private messages: WM_SLOT_EVENT queues the slot's event. False for any other.
  bool OnWndMsg(unsigned message, CK_SLOT_ID slot);
  void OnActivate();
  void OnMouseMove(const wxPoint& clientPoint);
  void OnLButtonUp(const wxPoint& clientPoint);

  void ApplyTicker();

  // The page tree.
  void FillTree();
  void OnTvnSelchangingTree();
  void OnTvnSelchangedTree();
  void OnNMClickTree();
  void ClosePopupPages();

  // The tree's dialogs. The gated ones run after the PIN gate; their service requests run on
  // workers, and the dialog opens once the answers are in (not when the token went meanwhile).
  void ShowForgotPin();
  void ShowReqUnlock();
  void ShowRenew();
  void ShowRegister();
  void ShowChangeInfo();
  void ShowReqLicense();
  void ShowCusInfo();
  void ShowCertDelete();
  // Asks for the user PIN, checks it on the token and logs in; then runs onPassed.
  void PassPinGate(std::function<void()> onPassed);

  // The service requests for the pages: on a worker under the wait window, the answer kept on the UI
  // thread (a failure keeps what there was), then `then`.
  void GetCertificateTypes(std::function<void()> then);
  void GetCertificationProfilesAndCAs(std::function<void()> then);
  // Keep an answer fetched by a worker: the certificate lists always, the service's records and the
  // profile data only when the service accepted (a failure keeps what there was).
  void KeepCertificateTypes(CertificateTypesAnswer& answer);
  void KeepCertificationProfiles(const std::optional<ws::CertificationProfilesAndCAs>& answer);
  // The province list or the default profile set is missing: the enrolment pages need them fetched.
  bool ProfilesMissing() const;
  // The tree emptied and built again (the token's state or its certificates changed).
  void RebuildTree();

  // --- The window's state (the members the pages and the synchronisation read and write).

  CBitmapPicture* m_banner = nullptr;
  wxTreeItemId m_hWebPanelItem;
  wxTreeItemId m_hPinItem;
  bool m_bTokenPresent = false;

  CAbout m_about;
  CPinCode m_pinCode;
  CUpdate m_update;
  CCertificates m_certificates;
  CResetPin m_resetPin;
  Renew m_renew;
  CRegCert m_regCert;
  CTokenInfo m_tokenInfo;
  CPassword m_password;
  CReqChangeInfo m_reqChangeInfo;
  CReqUnlock m_reqUnlock;
  CAutoRenew m_autoRenew;
  CCusInfo m_cusInfo;
  CReIssueCert m_reIssueCert;
  CAuthInfo m_authInfo;
  CReqLicense m_reqLicense;
  CSetPIN m_setPin;
  CConfirmCert m_confirmCert;
  CForgotPIN m_forgotPin;
  CChangeTokenName m_changeTokenName;
  CConfirmCertInfo m_confirmCertInfo;
  CCertDelete m_certDelete;
  CConfirmReq m_confirmReq;
  CReqConfirm m_reqConfirm;

  CDirTreeCtrl* m_tree = nullptr;
  wxWindow* m_host = nullptr;
  int m_nTimer = 0;                  // the one-second timer's id while it runs
  bool m_bSlotThreadStarted = false;  // the slot watcher has been started
  bool m_bPainted = false;            // the window has had its first paint
  // What the start sets going has begun (the configuration worker first): after the window's first
  // frame, or without it once the window has drawn none for a while.
  bool m_bStartWorkBegun = false;
  // The program's own modules, checked by the configuration worker before anything loads them (the tests
  // plant others).
  std::vector<OwnModule> m_ownModules;
  // The holder reads which of them were refused: the slot watcher, whose token work opens pages over
  // the window, waits for the notice to go, as does the configuration that would start it meanwhile.
  bool m_bModulesNoticeStanding = false;
  bool m_bWatcherWaitsForNotice = false;
  // Set while the slot watcher may go on waiting; the watcher holds it too.
  std::shared_ptr<std::atomic<bool>> m_bRunSlotThread = std::make_shared<std::atomic<bool>>(true);
  std::wstring m_strTokenSerial;
  std::wstring m_strMenuLinkName;  // the service's menu link (with a leading blank); names the web-panel item
  std::wstring m_strMenuLinkUrl;
  std::array<COLORREF, 2> m_clrTickerBack{0xFFFFFF, 0xFFFFFF};
  COLORREF m_clrTickerText = 0x0000FF;
  std::wstring m_strTickerText;
  std::wstring m_strLinkUrl;  // opened by a click on the ticker, when a web address
  std::wstring m_strAuthCode;
  CTicker* m_ticker = nullptr;
  int m_bOnlineServices = 1;
  int m_bAllowMultipleCerts = 0;
  // Below 3 from a token's acceptance until its synchronisation has ended: the tree's renewal,
  // registration and change actions refuse then ("271=").
  int m_nTokenState = 3;
  std::vector<std::wstring> m_provinces;
  std::shared_ptr<const ws::CertificationProfiles> m_pDefaultProfiles;
  std::shared_ptr<const ws::CertificationProfilesAndCAs> m_pProfilesAndCAs;
  std::vector<ws::CertificateInfo> m_certificateInfos;
  int m_bLoggedIn = 0;
  int m_bNoCertificate = 1;
  wxCursor m_hArrowCursor{wxCURSOR_ARROW};
  wxCursor m_hHandCursor{wxCURSOR_HAND};
  std::string m_strWsUrl;  // the web-service endpoint (UTF-8), copied into every page that calls the service
  std::wstring m_strDownloadBaseUrl;
  std::vector<CK_SLOT_ID> m_presentSlots;  // slots reporting a token, in the order of their arrival
  CK_SLOT_ID m_nEventSlotId = 0;           // the slot of the last slot event
  std::vector<std::wstring> m_certNames;
  std::vector<CertContextPtr> m_certContexts;
  std::vector<std::wstring> m_certContainers;
  int m_nConfigId01 = 30;
  std::wstring m_strConfigId11;
  std::wstring m_strConfigId22;
  std::wstring m_strConfigId32;
  CLabel* m_label = nullptr;

  // --- Hooks of the token synchronisation.

  // Runs the synchronisation of the token just read (its report to the service, the answer applied,
  // the queued operations carried out) on a worker of its own, which ends with EndTokenWork. The
  // certificates are the synchronisation's own, made by the worker that read the token.
  void StartTokenSync(std::vector<TokenCertificate> certificates);
  // Fetches and carries out the request that the service prepared for m_strAuthCode, on a worker.
  void StartPreparedRequest();
  // The pages that the synchronisation and the prepared-request worker run (UI thread).
  SyncPageRunner& PageRunner() { return m_syncPages; }
  // The accepted token's work (reading, then synchronisation) has ended: a token accepted meanwhile
  // is read now, otherwise the tree's actions are free again (m_nTokenState 3).
  void EndTokenWork();
  // The session was logged out (a PIN change or reset): the next gated action asks for the PIN.
  void OnSessionLoggedOut();
  // A certificate left the token through a page: the token's certificates are read again on a worker,
  // and the lists and the tree follow what it holds now.
  void FollowTokenCertificates();

  // Hands fn to the UI thread, to run with the window while its object and its window live. The weak
  // reference is taken on the UI thread; the call may come from any thread.
  using Self = std::weak_ptr<CKeywardDlg*>;
  Self WeakSelf() const { return m_self; }
  static void PostTo(const Self& self, std::function<void(CKeywardDlg&)> fn);
  // Counts acceptances and removals of tokens: work taken up for one token serves it only while the
  // count is the one of its start.
  unsigned TokenGeneration() const { return m_tokenGeneration; }

 private:
  void DoDataExchange();
  void StartCompanionProgram();
  // What the configuration worker found of the program's own modules: the refused ones are told to the
  // holder before the token is watched.
  void OnModulesChecked(const std::vector<RefusedModule>& refused);
  void PlaceEmbeddedPages();
  // Makes the next embedded page not made yet, draws it off-screen on the next turn and goes on with
  // the page after it on the turn after that; stops while token work runs (the next tick goes on).
  void MakeNextPageAhead();
  void ShowAboutMenu();

  // After the window's first frame, or without one (OnTimer): the configuration worker started, making
  // ahead allowed. Once only.
  void BeginStartWork();

  // Configuration and slot events.
  void StartConfigThread();
  void OnConfigDownloaded(const std::optional<std::wstring>& text, bool online);
  void StartSlotWatcher();
  void StartNextSlotEvent();
  void OnSlotChanged(CK_SLOT_ID slot, bool present, const std::string& description, const std::string& serial,
                     const std::string& label);
  void EnterNoTokenState();
  void StartTokenInserted();
  void OnTokenRead(unsigned generation, InsertedToken token);
  // The token's certificates as just read become the window's, and the tree is built for them.
  void TakeTokenCertificates(TokenCertificates certificates);

  // Tree actions.
  // The page area shows one page at a time: this one, every other page hidden.
  void ShowOnlyPage(CPageDialog& page);
  // Each page of the page area.
  void ForEachPage(const std::function<void(CPageDialog&)>& fn);
  void AfterTreeDrawn(std::function<void(CKeywardDlg&)> show);
  void ShowChosenPage(CPageDialog& page);
  void ShowCertificatePage();
  void ShowChosenCertificatePage();
  void ShowWebPanel(bool navigate);
  void RunGatedAction(const std::wstring& text);
  std::function<void()> OpenerFor(const std::wstring& text);
  void FollowPinChange();
  // The profiles step of the openers: fetched while missing, then `then`; "305=" when still missing.
  void WithProfiles(std::function<void()> then);

  // Runs work on a worker; its result reaches `then` on the UI thread while the accepted token is the
  // one of the start. Tree actions wait meanwhile.
  template <class Result>
  void RunForToken(const char* name, std::function<Result()> work, std::function<void(CKeywardDlg&, Result&)> then);

  SyncPageRunner m_syncPages;
  std::shared_ptr<CKeywardDlg*> m_self = std::make_shared<CKeywardDlg*>(this);
  // Set on close: downloads in flight end.
  std::shared_ptr<std::atomic<bool>> m_stopDownloads = std::make_shared<std::atomic<bool>>(false);
  std::deque<CK_SLOT_ID> m_slotEvents;  // events waiting for the one being handled
  bool m_bSlotEventRunning = false;
  unsigned m_tokenGeneration = 0;  // counts acceptances and removals; stale results are dropped
  bool m_bTokenWorkRunning = false;
  bool m_bInsertionPending = false;
  bool m_bActionRunning = false;
  bool m_bFillingTree = false;
  bool m_bMakingPagesAhead = false;
  int m_nTicksWithoutStartWork = 0;  // the timer's ticks before the start's work began
  // F1 opens the About box from every window of the program.
  std::unique_ptr<HelpKey> m_helpKey;
  wxTreeItemId m_selectedAtMouseDown;
};
