#include "app/main_window_sync.h"

#include "app/request_frame.h"
#include "ui/ui_bridge.h"

namespace {

// Runs fn with the window on the UI thread and waits for it; fallback when the window has gone or
// shutdown has begun.
template <class Result>
Result WithWindow(const CKeywardDlg::Self& self, const std::function<Result(CKeywardDlg&)>& fn, Result fallback) {
  std::optional<Result> result = ui::RunOnUiAndWait([&]() -> std::optional<Result> {
    const auto alive = self.lock();
    if (!alive || !*alive || !(*alive)->IsWindow()) return std::nullopt;
    return fn(**alive);
  });
  return result ? std::move(*result) : std::move(fallback);
}

void WithWindow(const CKeywardDlg::Self& self, const std::function<void(CKeywardDlg&)>& fn) {
  WithWindow<bool>(
      self,
      [&fn](CKeywardDlg& dlg) {
        fn(dlg);
        return true;
      },
      false);
}

// What a worker's request needs of the window: its endpoint and its token serial.
struct RequestParties {
  bool windowLives = false;
  std::string endpoint;
  std::wstring tokenSerial;
  bool profilesMissing = false;
};

// GetCertificationProfilesAndCAs when the window holds no profiles yet, the answer kept by the window;
// true when it then holds them.
bool EnsureProfiles(const CKeywardDlg::Self& self) {
  const RequestParties parties = WithWindow<RequestParties>(
      self,
      [](CKeywardDlg& dlg) {
        return RequestParties{true, dlg.m_strWsUrl, dlg.m_strTokenSerial, dlg.ProfilesMissing()};
      },
      {});
  if (!parties.windowLives) return false;
  if (!parties.profilesMissing) return true;
  const auto answer = FetchCertificationProfiles(parties.endpoint, parties.tokenSerial);
  return WithWindow<bool>(
      self,
      [&answer](CKeywardDlg& dlg) {
        dlg.KeepCertificationProfiles(answer);
        return !dlg.ProfilesMissing();
      },
      false);
}

}  // namespace

void MainWindowSyncHost::SetTokenState(int state) {
  // The token's work ends with its synchronisation, and only then are the tree's actions free again.
  if (m_run == Run::kTokenSync && state >= kTokenStateReady) return;
  WithWindow(m_self, [state](CKeywardDlg& dlg) { dlg.m_nTokenState = state; });
}

void MainWindowSyncHost::AllowMultipleCertificates() {
  WithWindow(m_self, [](CKeywardDlg& dlg) {
    dlg.m_bAllowMultipleCerts = 1;
    dlg.RebuildTree();
  });
}

void MainWindowSyncHost::ReapplyTicker() {
  WithWindow(m_self, [](CKeywardDlg& dlg) { dlg.ApplyTicker(); });
}

void MainWindowSyncHost::ApplyServiceTicker(const TickerUpdate& update) {
  WithWindow(m_self, [&update](CKeywardDlg& dlg) {
    dlg.m_clrTickerText = update.textColour;
    dlg.m_clrTickerBack = {update.backColour, update.backColour};
    if (update.text) dlg.m_strTickerText = *update.text;
    if (update.linkUrl) dlg.m_strLinkUrl = *update.linkUrl;
    dlg.ApplyTicker();
  });
}

void MainWindowSyncHost::SetMenuLink(const std::wstring& name, const std::wstring& url) {
  WithWindow(m_self, [&](CKeywardDlg& dlg) {
    dlg.m_strMenuLinkName = name;
    dlg.m_strMenuLinkUrl = url;
    dlg.m_about.m_strUrl = url;
    dlg.RebuildTree();
  });
}

void MainWindowSyncHost::ClearNoCertificate() {
  WithWindow(m_self, [](CKeywardDlg& dlg) {
    if (!dlg.m_bNoCertificate) return;
    dlg.m_bNoCertificate = 0;
    dlg.RebuildTree();
  });
}

void MainWindowSyncHost::MarkNoCertificate() {
  WithWindow(m_self, [](CKeywardDlg& dlg) {
    dlg.m_bNoCertificate = 1;
    dlg.RebuildTree();
  });
}

void MainWindowSyncHost::SessionLoggedOut() {
  WithWindow(m_self, [](CKeywardDlg& dlg) { dlg.OnSessionLoggedOut(); });
}

std::vector<ws::CertificateInfo> MainWindowSyncHost::RefreshCertificateInfos() {
  const RequestParties parties = WithWindow<RequestParties>(
      m_self, [](CKeywardDlg& dlg) { return RequestParties{true, dlg.m_strWsUrl, dlg.m_strTokenSerial}; }, {});
  if (!parties.windowLives) return {};
  auto answer = std::make_shared<CertificateTypesAnswer>(FetchCertificateTypes(parties.endpoint, parties.tokenSerial));
  return WithWindow<std::vector<ws::CertificateInfo>>(
      m_self,
      [&answer](CKeywardDlg& dlg) {
        dlg.KeepCertificateTypes(*answer);
        return dlg.m_certificateInfos;
      },
      {});
}

bool MainWindowSyncHost::EnsureCertificationProfiles() { return EnsureProfiles(m_self); }

bool MainWindowSyncHost::TokenRemoved() {
  return WithWindow<bool>(
      m_self, [this](CKeywardDlg& dlg) { return dlg.TokenGeneration() != m_tokenGeneration; }, true);
}

template <class Result>
Result MainWindowSyncPages::RunPage(const std::function<Result(SyncPageRunner&)>& run, Result cancelled) {
  return WithWindow<Result>(
      m_self,
      [&](CKeywardDlg& dlg) {
        if (dlg.TokenGeneration() != m_tokenGeneration) return cancelled;
        return run(dlg.PageRunner());
      },
      cancelled);
}

int MainWindowSyncPages::RunCertificateConfirmation(const CertificateConfirmation& values) {
  return RunPage<int>([&](SyncPageRunner& pages) { return pages.RunCertificateConfirmation(values); }, IDCANCEL);
}

int MainWindowSyncPages::RunContactPrompt(const ContactPrompt& values) {
  return RunPage<int>([&](SyncPageRunner& pages) { return pages.RunContactPrompt(values); }, IDCANCEL);
}

EnrolmentOutcome MainWindowSyncPages::RunPreparedIssue(const PreparedEnrolment& values) {
  return RunPage<EnrolmentOutcome>([&](SyncPageRunner& pages) { return pages.RunPreparedIssue(values); },
                                   {IDCANCEL, 0});
}

EnrolmentOutcome MainWindowSyncPages::RunPreparedReissue(const PreparedEnrolment& values) {
  return RunPage<EnrolmentOutcome>([&](SyncPageRunner& pages) { return pages.RunPreparedReissue(values); },
                                   {IDCANCEL, 0});
}

int MainWindowSyncPages::RunPreparedRenewal(const PreparedRenewal& values) {
  return RunPage<int>([&](SyncPageRunner& pages) { return pages.RunPreparedRenewal(values); }, IDCANCEL);
}

int MainWindowSyncPages::RunCompensation(const CompensationRenewal& values) {
  return RunPage<int>([&](SyncPageRunner& pages) { return pages.RunCompensation(values); }, IDCANCEL);
}
