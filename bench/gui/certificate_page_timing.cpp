/*
 * Drives the main window through rounds of the certificate page while a heartbeat records the UI
 * thread's longest own work. Each round inserts the token and waits for the synchronisation to
 * settle. It then times three steps: the first show, the tree filled after log-in, and the show
 * again after leaving for "260=". Finally it removes the token and waits for the window to settle
 * back. A step counts only when its condition held. Settling waits require the worker count to be
 * one, meaning the slot watcher alone.
 */
#include "bench/gui/certificate_page_timing.h"

#include <string>

#include "app/keyward_dlg.h"
#include "core/lang_text.h"
#include "platform/text_convert.h"
#include "ui/dir_tree_ctrl.h"
#include "ui/worker_threads.h"

namespace {

using uibench::RunLoopUntil;

constexpr int kPinEntry = 130;
constexpr int kLogIn = 123;
constexpr int kCertificateTree = 135;
// Events are run this long after each step has happened, so that its paint counts too.
constexpr std::chrono::milliseconds kPaintTime{300};

// The item of the navigation tree with the language text of the key.
wxTreeItemId FindItem(CDirTreeCtrl& tree, const wchar_t* key) {
  const std::wstring text = LangText(key);
  // Searches depth-first with a stack. Each parent's children are compared before any is descended
  // into. The hidden root itself is never compared.
  std::vector<wxTreeItemId> open{tree.GetRootItem()};
  while (!open.empty()) {
    const wxTreeItemId parent = open.back();
    open.pop_back();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk(); item = tree.GetNextChild(parent, cookie)) {
      if (tree.GetItemText(item).ToStdWstring() == text) return item;
      open.push_back(item);
    }
  }
  // An invalid id when no item has the text.
  return {};
}

bool Select(CKeywardDlg& dlg, const wchar_t* key) {
  const wxTreeItemId item = FindItem(*dlg.m_tree, key);
  if (!item.IsOk()) return false;
  dlg.m_tree->SelectItem(item);
  return true;
}

std::size_t CertificateNodes(CKeywardDlg& dlg) {
  const auto* tree = dlg.m_certificates.GetItem<CDirTreeCtrl>(kCertificateTree);
  // Only the top level is counted, and 0 before the page window exists.
  return tree ? tree->GetChildrenCount(tree->GetRootItem(), false) : 0;
}

bool OnlyWatcherRuns() { return ui::RunningWorkerCount() == 1; }

// The heartbeat over one step: begun, the step started, then run until done() holds and a little
// longer for the paint. Nothing when done() did not hold.
template <typename Start>
std::optional<uibench::Silence> TimeStep(uibench::UiHeartbeat& heartbeat, Start&& start,
                                         const std::function<bool()>& done) {
  // Begin and End stay paired even when the step fails, so the heartbeat is ready for the next
  // step.
  heartbeat.Begin();
  const bool started = start();
  // A step that fails to start is not waited for.
  const bool held = started && RunLoopUntil(done);
  // The predicate never holds, so this runs the loop for the whole kPaintTime to catch the paint.
  RunLoopUntil([] { return false; }, kPaintTime);
  const uibench::Silence silence = heartbeat.End();
  if (!held) return std::nullopt;
  return silence;
}

}  // namespace

CertificatePageSilences TimeCertificatePage(tokenbed::TokenBed& bed, const tokenbed::Token& token,
                                            std::size_t certificates, int rounds,
                                            const std::function<CKeywardDlg&()>& freshWindow) {
  CertificatePageSilences silences;
  uibench::UiHeartbeat heartbeat;
  // The loop ends at the first round that fails to complete.
  for (int round = 0; round < rounds && silences.complete; ++round) {
    CKeywardDlg& dlg = freshWindow();
    bed.Insert(token.serial);
    silences.complete = RunLoopUntil([&] {
      // State 3 is what the synchronisation sets when it begins, so the round starts once the sync
      // is under way and only the watcher remains.
      return dlg.m_bTokenPresent && dlg.m_certContexts.size() == certificates && dlg.m_nTokenState == 3 &&
             OnlyWatcherRuns();
    });
    if (!silences.complete) break;

    const auto shown = [&] { return dlg.m_certificates.IsWindow() && dlg.m_certificates.GetWindow()->IsShown(); };
    const std::optional<uibench::Silence> first = TimeStep(heartbeat, [&] { return Select(dlg, L"3="); }, shown);
    const std::optional<uibench::Silence> filled = TimeStep(
        heartbeat,
        [&] {
          // Enters the token's user PIN and presses log-in on the page.
          dlg.m_certificates.SetDlgItemText(kPinEntry, Utf8ToWide(token.userPin));
          dlg.m_certificates.SendCommand(kLogIn);
          return true;
        },
        [&] { return CertificateNodes(dlg) == certificates && OnlyWatcherRuns(); });
    std::optional<uibench::Silence> later;
    // Moving to "260=" first makes the next "3=" a fresh show; the paint time lets that move
    // settle outside any timed step.
    if (filled && Select(dlg, L"260=")) {
      RunLoopUntil([] { return false; }, kPaintTime);
      later = TimeStep(heartbeat, [&] { return Select(dlg, L"3="); },
                       [&] { return shown() && OnlyWatcherRuns() && CertificateNodes(dlg) == certificates; });
    }
    // A round counts only when all three steps held, so every list gains figures from the same
    // rounds.
    silences.complete = first && filled && later;
    if (silences.complete) {
      silences.firstShow.Add(*first);
      silences.fillAfterLogIn.Add(*filled);
      silences.laterShow.Add(*later);
    }
    bed.Remove(token.serial);
    // Waits for the token's absence and one worker, so the next round starts from the same state.
    RunLoopUntil([&] { return !dlg.m_bTokenPresent && OnlyWatcherRuns(); });
  }
  return silences;
}
