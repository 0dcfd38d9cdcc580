#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/sync/sync_host.h"
#include "app/sync/sync_pages.h"

// The main window and its pages as a test sees them: every call is recorded in order, page runs are
// answered from the test's queues (IDOK, and an accepted request for the enrolment pages, when a queue
// is empty), and no call may come while the token lock is held.
namespace synctest {

struct UiEvent {
  std::string kind;  // the method: "message", "notice", "page:issue", ...
  std::wstring text;
  unsigned icon = 0;
};

class RecordingUi : public TokenSyncHost, public SyncPages {
 public:
  // TokenSyncHost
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
  void ShowMessage(const std::wstring& text, unsigned icon) override;
  void ShowNotice(const std::wstring& html) override;
  void OpenWebLink(const std::wstring& url) override;
  std::unique_ptr<SyncWaitWindow> ShowWaitWindow() override;

  // SyncPages
  int RunCertificateConfirmation(const CertificateConfirmation& values) override;
  int RunContactPrompt(const ContactPrompt& values) override;
  EnrolmentOutcome RunPreparedIssue(const PreparedEnrolment& values) override;
  EnrolmentOutcome RunPreparedReissue(const PreparedEnrolment& values) override;
  int RunPreparedRenewal(const PreparedRenewal& values) override;
  int RunCompensation(const CompensationRenewal& values) override;

  // What happened, in order.
  std::vector<UiEvent> events;
  // The kinds of the events, in order.
  std::vector<std::string> Kinds() const;
  // The events of one kind.
  std::vector<UiEvent> Of(const std::string& kind) const;
  // Calls made while the calling thread held the token lock (there must be none).
  int callsUnderTokenLock = 0;

  // What the pages were given.
  std::vector<CertificateConfirmation> confirmations;
  std::vector<ContactPrompt> contactPrompts;
  std::vector<PreparedEnrolment> enrolments;
  std::vector<PreparedRenewal> renewals;
  std::vector<CompensationRenewal> compensations;
  std::vector<TickerUpdate> tickerUpdates;

  // How the pages answer, first to last.
  std::deque<int> confirmationAnswers;
  std::deque<int> contactAnswers;
  std::deque<EnrolmentOutcome> enrolmentAnswers;
  std::deque<int> renewalAnswers;

  // Called after each recorded call: a test's moment to act (to pull the token out, say).
  std::function<void()> onEvent;

  // What the service holds for the token's certificates (RefreshCertificateInfos).
  std::vector<ws::CertificateInfo> certificateInfos;
  // Whether the token has gone, asked before every queued operation; unset: it stays.
  std::function<bool()> tokenRemoved;
  // Whether the main window holds the provinces and the profiles once asked to fetch them.
  bool profilesHeld = true;
  // Set by the host calls.
  int tokenState = 0;
  bool noCertificate = false;

 private:
  void Record(std::string kind, std::wstring text = {}, unsigned icon = 0);
};

}  // namespace synctest
