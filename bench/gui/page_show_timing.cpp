/*
 * Times the tree's pages in an open main window with a UiHeartbeat. TimePage puts the token in,
 * waits for the window to synchronise, times one round of the page and takes the token out again.
 * Each timed step begins the heartbeat, starts the step by selecting a tree item or logging in,
 * and runs the event loop until the step's condition holds and then for kPaintTime more before
 * ending the heartbeat. The certificate page also times its fill after the PIN log-in and a later
 * show. Under callgrind each step is dumped apart.
 */
#include "bench/gui/page_show_timing.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Callgrind's requests, where valgrind is installed; without it the steps are not counted apart.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
// Without valgrind both macros expand to nothing, so TimeStep compiles the same and only the
// timing remains.
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include "app/keyward_dlg.h"
#include "core/lang_text.h"
#include "platform/text_convert.h"
#include "ui/dir_tree_ctrl.h"
#include "ui/worker_threads.h"

namespace {

using uibench::RunLoopUntil;

// Control ids within the certificate page: the PIN entry, the log-in command, and the tree of
// certificates that CertificateNodes reads.
constexpr int kPinEntry = 130;
constexpr int kLogIn = 123;
constexpr int kCertificateTree = 135;
// Events are run this long after each step has happened, so that its paint counts too.
constexpr std::chrono::milliseconds kPaintTime{300};

// Each page's key is the language-text key of its tree item's label, which Select looks up.
// TreePageOfKey and IsCertificatePage also match pages by it.
const std::array<TreePage, 6> kTreePages = {{
    {"3=", "certificates", [](CKeywardDlg& dlg) -> CPageDialog& { return dlg.m_certificates; }},
    {"260=", "token information", [](CKeywardDlg& dlg) -> CPageDialog& { return dlg.m_tokenInfo; }},
    {"2=", "PIN change", [](CKeywardDlg& dlg) -> CPageDialog& { return dlg.m_pinCode; }},
    {"38=", "token rename", [](CKeywardDlg& dlg) -> CPageDialog& { return dlg.m_changeTokenName; }},
    {"26=", "offline PIN reset", [](CKeywardDlg& dlg) -> CPageDialog& { return dlg.m_resetPin; }},
    {"4=", "update", [](CKeywardDlg& dlg) -> CPageDialog& { return dlg.m_update; }},
}};

// The item of the navigation tree with the language text of the key.
wxTreeItemId FindItem(CDirTreeCtrl& tree, const std::wstring& text) {
  // Depth-first over the whole tree, it returns the first item whose label equals text, or an
  // invalid id when none does.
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
  return {};
}

bool Select(CKeywardDlg& dlg, const char* key) {
  const wxTreeItemId item = FindItem(*dlg.m_tree, LangText(Utf8ToWide(key)));
  if (!item.IsOk()) return false;
  dlg.m_tree->SelectItem(item);
  return true;
}

std::size_t CertificateNodes(CKeywardDlg& dlg) {
  const auto* tree = dlg.m_certificates.GetItem<CDirTreeCtrl>(kCertificateTree);
  // Only the certificate tree root's direct children are counted. The count is zero while the page
  // has no such tree.
  return tree ? tree->GetChildrenCount(tree->GetRootItem(), false) : 0;
}

bool OnlyWatcherRuns() { return ui::RunningWorkerCount() == 1; }

bool Shown(CPageDialog& page) { return page.IsWindow() && page.GetWindow()->IsShown(); }

// The heartbeat over one step: begun, the step started, then run until done() holds and a little
// longer for the paint. Nothing when done() did not hold.
template <typename Start>
std::optional<uibench::Silence> TimeStep(uibench::UiHeartbeat& heartbeat, Start&& start,
                                         const std::function<bool()>& done) {
  heartbeat.Begin();
  // Under callgrind, the step's instructions are counted apart: one dump a step, the counts since its start.
  CALLGRIND_ZERO_STATS;
  const bool started = start();
  const bool held = started && RunLoopUntil(done);
  // Events run for kPaintTime whether or not done held, so the heartbeat always ends after a full
  // paint window.
  RunLoopUntil([] { return false; }, kPaintTime);
  CALLGRIND_DUMP_STATS_AT("page step");
  const uibench::Silence silence = heartbeat.End();
  // The silence is taken in either case so that Begin and End stay paired, and it is dropped when
  // the step did not finish.
  if (!held) return std::nullopt;
  return silence;
}

// The certificate page's first show, its fill after the log-in and a later show, the token in and
// synchronised.
std::optional<PageRound> TimeCertificateShows(uibench::UiHeartbeat& heartbeat, const tokenbed::Token& token,
                                              std::size_t certificates, CKeywardDlg& dlg) {
  const auto shown = [&] { return Shown(dlg.m_certificates); };
  const std::optional<uibench::Silence> first = TimeStep(heartbeat, [&] { return Select(dlg, "3="); }, shown);
  const std::optional<uibench::Silence> filled = TimeStep(
      heartbeat,
      [&] {
        // The log-in is started by filling the PIN entry with the token's user PIN and sending the
        // log-in command. The step ends once the tree holds every certificate and only the slot
        // watcher runs.
        dlg.m_certificates.SetDlgItemText(kPinEntry, Utf8ToWide(token.userPin));
        dlg.m_certificates.SendCommand(kLogIn);
        return true;
      },
      [&] { return CertificateNodes(dlg) == certificates && OnlyWatcherRuns(); });
  // Showing the token information page between the two shows makes the later one a return to the
  // certificate page already shown. The pause lets that switch paint outside any timed step.
  if (!first || !filled || !Select(dlg, "260=")) return std::nullopt;
  RunLoopUntil([] { return false; }, kPaintTime);
  const std::optional<uibench::Silence> later =
      TimeStep(heartbeat, [&] { return Select(dlg, "3="); },
               [&] { return shown() && OnlyWatcherRuns() && CertificateNodes(dlg) == certificates; });
  if (!later) return std::nullopt;
  return PageRound{.firstShow = *first, .fillAfterLogIn = *filled, .laterShow = *later};
}

std::optional<PageRound> TimeFirstShow(const TreePage& page, uibench::UiHeartbeat& heartbeat, CKeywardDlg& dlg) {
  CPageDialog& shown = page.of(dlg);
  const std::optional<uibench::Silence> first =
      TimeStep(heartbeat, [&] { return Select(dlg, page.key); }, [&] { return Shown(shown) && OnlyWatcherRuns(); });
  if (!first) return std::nullopt;
  return PageRound{.firstShow = *first, .fillAfterLogIn = {}, .laterShow = {}};
}

}  // namespace

std::span<const TreePage> TreePages() { return kTreePages; }

const TreePage* TreePageOfKey(std::string_view key) {
  const auto found = std::ranges::find_if(kTreePages, [key](const TreePage& page) { return page.key == key; });
  return found == kTreePages.end() ? nullptr : &*found;
}

bool IsCertificatePage(const TreePage& page) { return page.key == std::string_view("3="); }

// Holds once each of the six pages has its window made; OpenWindow waits for this.
bool PagesMadeAhead(CKeywardDlg& dlg) {
  return std::ranges::all_of(kTreePages, [&dlg](const TreePage& page) { return page.of(dlg).IsWindow(); });
}

std::optional<PageRound> TimePage(const TreePage& page, tokenbed::TokenBed& bed, const tokenbed::Token& token,
                                  std::size_t certificates, CKeywardDlg& dlg) {
  uibench::UiHeartbeat heartbeat;
  bed.Insert(token.serial);
  // The window counts as synchronised when it sees the token, holds all its certificate contexts,
  // has token state 3, and only the watcher is running.
  const bool synchronised = RunLoopUntil([&] {
    return dlg.m_bTokenPresent && dlg.m_certContexts.size() == certificates && dlg.m_nTokenState == 3 &&
           OnlyWatcherRuns();
  });
  std::optional<PageRound> round;
  if (synchronised) {
    round = IsCertificatePage(page) ? TimeCertificateShows(heartbeat, token, certificates, dlg)
                                    : TimeFirstShow(page, heartbeat, dlg);
  }
  // The token is taken out even when the round failed, and the loop waits until the window has
  // seen it go, so the next round starts from an empty slot.
  bed.Remove(token.serial);
  RunLoopUntil([&] { return !dlg.m_bTokenPresent && OnlyWatcherRuns(); });
  return round;
}
