#pragma once

#include <functional>

#include "app/keyward_dlg.h"
#include "app/sync/sync_pages.h"
#include "app/sync/ui_sync_host.h"

// The main window as the host of the token synchronisation and of the prepared-request worker. Both
// run on a worker for the token accepted when they started (its generation); every call reaches the
// window on the UI thread through the bridge, and only while the window lives (afterwards, and once
// shutdown has begun, nothing happens and pages count as cancelled).
class MainWindowSyncHost : public UiTokenSyncHost {
 public:
  enum class Run {
    kTokenSync,        // a token's synchronisation: the token state stays below 3 until it has ended
    kPreparedRequest,  // the prepared-request worker
  };

  MainWindowSyncHost(CKeywardDlg::Self self, Run run, unsigned tokenGeneration)
      : m_self(std::move(self)), m_run(run), m_tokenGeneration(tokenGeneration) {}

  void SetTokenState(int state) override;
  void AllowMultipleCertificates() override;
  void ReapplyTicker() override;
  void ApplyServiceTicker(const TickerUpdate& update) override;
  void SetMenuLink(const std::wstring& name, const std::wstring& url) override;
  void ClearNoCertificate() override;
  void MarkNoCertificate() override;
  void SessionLoggedOut() override;
  std::vector<ws::CertificateInfo> RefreshCertificateInfos() override;
  bool EnsureCertificationProfiles() override;
  bool TokenRemoved() override;

 private:
  CKeywardDlg::Self m_self;
  Run m_run;
  unsigned m_tokenGeneration;
};

// The main window's pages for the same workers, run while the window lives and serves the token of the
// worker's start: a page for a token that has gone is not opened and counts as cancelled.
class MainWindowSyncPages : public SyncPages {
 public:
  MainWindowSyncPages(CKeywardDlg::Self self, unsigned tokenGeneration)
      : m_self(std::move(self)), m_tokenGeneration(tokenGeneration) {}

  int RunCertificateConfirmation(const CertificateConfirmation& values) override;
  int RunContactPrompt(const ContactPrompt& values) override;
  EnrolmentOutcome RunPreparedIssue(const PreparedEnrolment& values) override;
  EnrolmentOutcome RunPreparedReissue(const PreparedEnrolment& values) override;
  int RunPreparedRenewal(const PreparedRenewal& values) override;
  int RunCompensation(const CompensationRenewal& values) override;

 private:
  // Runs the page with the window on the UI thread while the worker's token is the accepted one.
  template <class Result>
  Result RunPage(const std::function<Result(SyncPageRunner&)>& run, Result cancelled);

  CKeywardDlg::Self m_self;
  unsigned m_tokenGeneration;
};
