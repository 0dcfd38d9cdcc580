/*
 * Records each host and page call that the sync code makes as a UiEvent in the public events
 * vector. Each call also bumps a counter when the calling thread holds the token lock, and fires
 * the test's onEvent hook after it is stored. Page runs keep the values they were given, then take
 * their answer from the matching queue through Next, falling back to IDOK (or an accepted
 * enrolment) when the queue is empty. The wait window from ShowWaitWindow writes its own open and
 * close events into the same vector, so its lifetime shows between the calls around it.
 */
#include "tests/sync/recording_ui.h"

#include "token/token_lock.h"

namespace synctest {
namespace {

// Answers are consumed first to last. An empty queue gives otherwise and leaves the queue as it
// is, so a queue holding one answer gives it on the first run and the fallback on every later run.
template <class Answer>
Answer Next(std::deque<Answer>& answers, Answer otherwise) {
  if (answers.empty()) return otherwise;
  const Answer answer = answers.front();
  answers.pop_front();
  return answer;
}

class RecordedWait : public SyncWaitWindow {
 public:
  // Keeps a reference to the recorder's events, so the RecordingUi must outlive every wait window
  // it hands out. These two events are pushed directly rather than through Record, so they neither
  // fire onEvent nor touch the lock count.
  explicit RecordedWait(std::vector<UiEvent>& events) : m_events(events) { m_events.push_back({"wait-open", {}, 0}); }
  ~RecordedWait() override { m_events.push_back({"wait-close", {}, 0}); }

 private:
  std::vector<UiEvent>& m_events;
};

}  // namespace

void RecordingUi::Record(std::string kind, std::wstring text, unsigned icon) {
  // Only a call made while this very thread holds the token lock is counted; the event is recorded
  // either way.
  if (TokenLock::HeldByThisThread()) ++callsUnderTokenLock;
  events.push_back({std::move(kind), std::move(text), icon});
  // The hook runs after the event is stored, so a hook reading events or Kinds() already sees this
  // call. It runs inside the host call, before control returns to the sync code.
  if (onEvent) onEvent();
}

std::vector<std::string> RecordingUi::Kinds() const {
  std::vector<std::string> kinds;
  for (const UiEvent& event : events) kinds.push_back(event.kind);
  return kinds;
}

std::vector<UiEvent> RecordingUi::Of(const std::string& kind) const {
  std::vector<UiEvent> found;
  for (const UiEvent& event : events) {
    if (event.kind == kind) found.push_back(event);
  }
  return found;
}

void RecordingUi::SetTokenState(int state) {
  tokenState = state;
  // The state is stored before recording, so an onEvent hook sees the new tokenState. The text is
  // the decimal form: 3 becomes L"3".
  Record("state", std::to_wstring(state));
}

void RecordingUi::AllowMultipleCertificates() { Record("allow-multiple"); }

void RecordingUi::ReapplyTicker() { Record("ticker-reapplied"); }

void RecordingUi::ApplyServiceTicker(const TickerUpdate& update) {
  tickerUpdates.push_back(update);
  Record("ticker");
}

// Name and URL are joined by a bar: name L"a" and url L"b" give the text L"a|b".
void RecordingUi::SetMenuLink(const std::wstring& name, const std::wstring& url) { Record("menu-link", name + L"|" + url); }

void RecordingUi::ClearNoCertificate() {
  noCertificate = false;
  Record("clear-no-certificate");
}

void RecordingUi::MarkNoCertificate() {
  noCertificate = true;
  Record("mark-no-certificate");
}

void RecordingUi::SessionLoggedOut() { Record("logged-out"); }

std::vector<ws::CertificateInfo> RecordingUi::RefreshCertificateInfos() {
  Record("refresh-certificate-infos");
  // The event is recorded first, so an onEvent hook can still change certificateInfos before its
  // copy is returned.
  return certificateInfos;
}

bool RecordingUi::EnsureCertificationProfiles() {
  Record("ensure-profiles");
  // As with the certificate list, a hook fired by the record can still flip profilesHeld before it
  // is read.
  return profilesHeld;
}

// An unset callback reads as the token still present. Nothing is recorded, so these checks never
// appear in events.
bool RecordingUi::TokenRemoved() { return tokenRemoved && tokenRemoved(); }

void RecordingUi::ShowMessage(const std::wstring& text, unsigned icon) { Record("message", text, icon); }

void RecordingUi::ShowNotice(const std::wstring& html) { Record("notice", html); }

void RecordingUi::OpenWebLink(const std::wstring& url) { Record("link", url); }

std::unique_ptr<SyncWaitWindow> RecordingUi::ShowWaitWindow() {
  Record("wait");
  // A shown wait window reads as "wait", "wait-open", …, "wait-close" in Kinds().
  return std::make_unique<RecordedWait>(events);
}

int RecordingUi::RunCertificateConfirmation(const CertificateConfirmation& values) {
  confirmations.push_back(values);
  Record("page:confirm-certificate");
  return Next(confirmationAnswers, IDOK);
}

int RecordingUi::RunContactPrompt(const ContactPrompt& values) {
  contactPrompts.push_back(values);
  Record("page:contact");
  return Next(contactAnswers, IDOK);
}

EnrolmentOutcome RecordingUi::RunPreparedIssue(const PreparedEnrolment& values) {
  enrolments.push_back(values);
  Record("page:issue");
  // Issue and reissue both append to enrolments and pop enrolmentAnswers, so their combined order
  // decides which answer each page gets.
  return Next(enrolmentAnswers, EnrolmentOutcome{IDOK, 0});
}

EnrolmentOutcome RecordingUi::RunPreparedReissue(const PreparedEnrolment& values) {
  enrolments.push_back(values);
  Record("page:reissue");
  return Next(enrolmentAnswers, EnrolmentOutcome{IDOK, 0});
}

int RecordingUi::RunPreparedRenewal(const PreparedRenewal& values) {
  renewals.push_back(values);
  Record("page:renewal");
  return Next(renewalAnswers, IDOK);
}

int RecordingUi::RunCompensation(const CompensationRenewal& values) {
  compensations.push_back(values);
  Record("page:compensation");
  // Draws from renewalAnswers, the same queue as RunPreparedRenewal, so answers queued there are
  // shared between the two pages in call order.
  return Next(renewalAnswers, IDOK);
}

}  // namespace synctest
