// Token presence: the slot events one at a time in their order, the accepted token read and its tree
// built, the no-token state, and the token's work chained so that one synchronisation runs at a time.
#include <memory>

#include "app/keyward_dlg.h"
#include "app/main_window_sync.h"
#include "app/sync/prepared_requests.h"
#include "app/sync/token_sync.h"
#include "app/slot_watch.h"
#include "core/lang_text.h"
#include "core/log.h"
#include "token/p11_session.h"
#include "ui/dir_tree_ctrl.h"
#include "ui/wait_dialog.h"
#include "ui/worker_threads.h"

std::string g_activeSlotName;

namespace {

// What a slot reported.
struct SlotReport {
  bool present = false;
  std::string description;
  std::string serial;
  std::string label;
};

// Reads the slot; a token that the window is about to accept gets a fresh session at once, so that no
// page or prompt meets the session that a token removed before took along (the token's reading, which
// may wait for an earlier token's work, opens it afresh too).
SlotReport ReadSlot(CK_SLOT_ID slot, bool accepting) {
  int cancel = 1;
  const std::wstring wait = LangText(L"290=");
  CWaitDialog dialog(&cancel, wait.c_str(), wait.c_str());
  dialog.SetProgress(50);
  CWaitDialog::PumpMessages();
  SlotReport report;
  report.present = P11GetSlotAndTokenInfo(slot, report.description, report.serial, report.label) == 1;
  if (report.present && accepting) OpenFreshSession();
  dialog.Close();
  return report;
}

}  // namespace

bool CKeywardDlg::OnWndMsg(unsigned message, CK_SLOT_ID slot) {
  if (message != WM_SLOT_EVENT) return false;
  m_nEventSlotId = slot;
  m_slotEvents.push_back(slot);
  if (!m_bSlotEventRunning) StartNextSlotEvent();
  return true;
}

void CKeywardDlg::StartNextSlotEvent() {
  if (m_slotEvents.empty()) return;
  const CK_SLOT_ID slot = m_slotEvents.front();
  m_slotEvents.pop_front();
  // Events are handled one at a time: no token is accepted before this one's end exactly when none is now.
  m_bSlotEventRunning = ui::StartWorker("slot changed", [self = WeakSelf(), slot, accepting = !m_bTokenPresent] {
    const SlotReport report = ReadSlot(slot, accepting);
    PostTo(self, [slot, report](CKeywardDlg& dlg) {
      dlg.OnSlotChanged(slot, report.present, report.description, report.serial, report.label);
      dlg.m_bSlotEventRunning = false;
      dlg.StartNextSlotEvent();
    });
  });
}

void CKeywardDlg::OnSlotChanged(CK_SLOT_ID slot, bool present, const std::string& description,
                                const std::string& serial, const std::string& label) {
  if (!present) {
    if (SlotLeft(m_presentSlots, slot)) EnterNoTokenState();
    return;
  }
  if (!m_bTokenPresent) {
    g_activeSlotName = description;
    m_bTokenPresent = true;
    m_tree->Enable();
    ++m_tokenGeneration;
    m_nTokenState = 0;
    StartTokenInserted();
  }
  m_presentSlots.push_back(slot);
  WriteLog("SlotName: %s", description.c_str());
  WriteLog("TokenLabel: %s", label.c_str());
  WriteLog("SerialNumber: %s", serial.c_str());
}

void CKeywardDlg::EnterNoTokenState() {
  g_activeSlotName.clear();
  m_tree->Disable();
  m_bTokenPresent = false;
  ++m_tokenGeneration;
  ClosePopupPages();
  m_bLoggedIn = 0;
  m_bNoCertificate = 1;
  if (m_hWebPanelItem.IsOk()) m_tree->SelectItem(m_hWebPanelItem);
  ShowOnlyPage(m_about);
  // What was typed for the token that went (PINs, a new name, an unlock code) does not stay behind.
  ForEachPage([](CPageDialog& page) { page.ClearTypedText(); });
  // The next token starts logged out: the certificate page must not show its last log-in.
  m_certificates.m_bLoggedIn = false;
  m_certificates.ShowLoginMode();
  m_bInsertionPending = false;
  if (!m_bTokenWorkRunning) m_nTokenState = 3;
}

void CKeywardDlg::StartTokenInserted() {
  if (m_bTokenWorkRunning) {
    m_bInsertionPending = true;
    return;
  }
  m_bTokenWorkRunning = ui::StartWorker("token inserted", [self = WeakSelf(), generation = m_tokenGeneration] {
    auto token = std::make_shared<InsertedToken>(ReadInsertedToken());
    PostTo(self, [generation, token](CKeywardDlg& dlg) { dlg.OnTokenRead(generation, std::move(*token)); });
  });
}

void CKeywardDlg::OnTokenRead(unsigned generation, InsertedToken token) {
  if (generation != m_tokenGeneration) {  // the token went, or another came, while it was read
    EndTokenWork();
    return;
  }
  m_strTokenSerial = token.serial;
  // A read that failed part way is shown for what it is, never as a token without certificates.
  const bool certificatesUnread = token.sessionOpen && token.infoRead && !token.certificates.complete;
  TakeTokenCertificates(std::move(token.certificates));
  if (!token.readyForSync()) {
    EndTokenWork();
    if (certificatesUnread) MessageBox(LangText(L"50="), LangText(L"90="), MB_ICONERROR);
    return;
  }
  StartTokenSync(std::move(token.syncCertificates));
}

void CKeywardDlg::TakeTokenCertificates(TokenCertificates certificates) {
  m_certNames = std::move(certificates.names);
  m_certContexts = std::move(certificates.contexts);
  m_certContainers = std::move(certificates.containers);
  m_bNoCertificate = m_certContexts.empty() ? 1 : 0;
  RebuildTree();
}

void CKeywardDlg::FollowTokenCertificates() {
  const bool started =
      ui::StartWorker("token certificates read", [self = WeakSelf(), generation = m_tokenGeneration] {
        auto read = std::make_shared<TokenCertificates>(ReadTokenCertificates());
        PostTo(self, [generation, read](CKeywardDlg& dlg) {
          // A read that failed leaves the lists as they were: the token's next insertion reads it again.
          if (generation == dlg.m_tokenGeneration && read->complete) dlg.TakeTokenCertificates(std::move(*read));
        });
      });
  if (!started) WriteLog("The token's certificates could not be read again: no worker");
}

void CKeywardDlg::EndTokenWork() {
  m_bTokenWorkRunning = false;
  if (m_bInsertionPending && m_bTokenPresent) {
    m_bInsertionPending = false;
    StartTokenInserted();
    return;
  }
  m_bInsertionPending = false;
  m_nTokenState = 3;
}

void CKeywardDlg::StartTokenSync(std::vector<TokenCertificate> certificates) {
  auto inputs = std::make_shared<TokenSyncInputs>(TokenSyncInputs{m_strTokenSerial, m_strWsUrl, std::move(certificates)});
  const bool started = ui::StartWorker("token sync", [self = WeakSelf(), generation = m_tokenGeneration, inputs] {
    MainWindowSyncHost host(self, MainWindowSyncHost::Run::kTokenSync, generation);
    MainWindowSyncPages pages(self, generation);
    RunTokenSync(*inputs, host, pages);
    PostTo(self, [](CKeywardDlg& dlg) { dlg.EndTokenWork(); });
  });
  if (!started) EndTokenWork();
}

void CKeywardDlg::StartPreparedRequest() {
  ui::StartWorker("prepared request", [self = WeakSelf(), generation = m_tokenGeneration,
                                       inputs = PreparedRequestInputs{m_strTokenSerial, m_strWsUrl, m_strAuthCode}] {
    MainWindowSyncHost host(self, MainWindowSyncHost::Run::kPreparedRequest, generation);
    MainWindowSyncPages pages(self, generation);
    RunPreparedRequests(inputs, host, pages);
  });
}

void CKeywardDlg::OnSessionLoggedOut() {
  m_bLoggedIn = 0;
  // The page's log-out runs its token work through its window, made now if it was never shown.
  m_certificates.MakeDeferredWindow();
  m_certificates.OnBnClickedLogout();
}
