#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flows/flow_host.h"
#include "ui/win_types.h"
#include "ws/service_values.h"

// What the token synchronisation and the prepared-request worker need of the main window: its state,
// its tree and ticker, its two service requests, and the screen. The main window implements it.
//
// Threads and locks: every method is called on the worker thread that runs the synchronisation (or
// the prepared-request worker), never on the UI thread and never while the token lock is held. An
// implementation hands window work to the UI thread through the bridge (ui/ui_bridge.h) and returns
// when it is done; message boxes return when they are closed.

// The token state that the synchronisation and the prepared-request worker set (m_nTokenState): the
// tree actions work again.
inline constexpr int kTokenStateReady = 3;

// A wait window shown while the worker changes the tree; it closes when the object goes.
class SyncWaitWindow {
 public:
  virtual ~SyncWaitWindow() = default;
};

// The ticker as the service's sticker sets it: both colours always, the text and the banner link
// only when the service sent them non-empty.
struct TickerUpdate {
  COLORREF textColour = 0;
  COLORREF backColour = 0;
  std::optional<std::wstring> text;
  std::optional<std::wstring> linkUrl;
};

class TokenSyncHost : public FlowHost {
 public:

  // m_nTokenState.
  virtual void SetTokenState(int state) = 0;
  // m_bAllowMultipleCerts = 1, then the tree is rebuilt.
  virtual void AllowMultipleCertificates() = 0;
  // The ticker shown again with the settings it has (ApplyTicker).
  virtual void ReapplyTicker() = 0;
  // The ticker settings changed as given (both copies of the background colour), then ApplyTicker.
  virtual void ApplyServiceTicker(const TickerUpdate& update) = 0;
  // m_strMenuLinkName and m_strMenuLinkUrl set, the URL handed to the web panel as its page address,
  // the tree rebuilt. Called while a wait window stands.
  virtual void SetMenuLink(const std::wstring& name, const std::wstring& url) = 0;
  // When m_bNoCertificate is set: clears it and rebuilds the tree.
  virtual void ClearNoCertificate() = 0;
  // m_bNoCertificate = 1, then the tree is rebuilt.
  virtual void MarkNoCertificate() = 0;
  // The synchronisation logged the token's session out (a PIN reset or change, a revocation): the main
  // window's log-in and the certificate page's follow, so a later action asks for the PIN again.
  void SessionLoggedOut() override = 0;

  // GetCertificateTypes on this thread: the main window's certificate lists re-read from the token and
  // m_certificateInfos refreshed from the service; returns a copy of m_certificateInfos.
  virtual std::vector<ws::CertificateInfo> RefreshCertificateInfos() = 0;
  // GetCertificationProfilesAndCAs on this thread when m_provinces is empty or m_pDefaultProfiles is
  // absent; nothing otherwise. True when the main window then holds both.
  virtual bool EnsureCertificationProfiles() = 0;

  // True once the token the worker serves has been removed (or another one accepted in its place): what
  // it still has queued for that token is dropped.
  virtual bool TokenRemoved() = 0;

  // A message box over the main window with the caption "90=" and an MB_ICON... flag.
  virtual void ShowMessage(const std::wstring& text, unsigned icon) = 0;
  void ShowError(const std::wstring& text) final { ShowMessage(text, MB_ICONERROR); }
  void ShowInformation(const std::wstring& text) final { ShowMessage(text, MB_ICONINFORMATION); }
  // The notice box (PPMessageBox with the program's icon, one OK button, no sound) over the main
  // window; its message is HTML-like text in which the caller has escaped any text from outside.
  void ShowNotice(const std::wstring& html) override = 0;
  // Opens a web address (http or https only) with the desktop's handler.
  virtual void OpenWebLink(const std::wstring& url) = 0;
  // The wait window ("290=" as text and caption, progress at 50).
  virtual std::unique_ptr<SyncWaitWindow> ShowWaitWindow() = 0;
};
