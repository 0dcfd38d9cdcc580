#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "bench/gui/ui_heartbeat.h"
#include "testbed/token/fixture/token_bed.h"

class CKeywardDlg;
class CPageDialog;

// A page that the main window's tree shows in its page area: the key of its item, and the page.
struct TreePage {
  const char* key;  // e.g. "260="
  const char* name;
  CPageDialog& (*of)(CKeywardDlg& dlg);
};

// Every page the tree shows in its page area, the certificate page first. (The web panel is the page
// the window starts with; the tree's other items open windows of their own.)
std::span<const TreePage> TreePages();
const TreePage* TreePageOfKey(std::string_view key);

// One round of a page of the main window with a token's certificates: the user-interface thread's
// longest silences while the page shows for the first time; for the certificate page
// also while its tree is filled after the log-in, and while it shows again (the token read again on a
// worker, the tree filled anew).
struct PageRound {
  uibench::Silence firstShow;
  uibench::Silence fillAfterLogIn;
  uibench::Silence laterShow;
};

// Whether the page is the certificate page, whose round has the log-in and the later show too.
bool IsCertificatePage(const TreePage& page);

// dlg: a main window up as the holder meets it (its pages made ahead), its slot watcher the only
// worker, the token not inserted; certificates: how many the token holds. The token is put in for the
// round and taken out after it. Nothing when a step did not come to its end within 10 s.
std::optional<PageRound> TimePage(const TreePage& page, tokenbed::TokenBed& bed, const tokenbed::Token& token,
                                  std::size_t certificates, CKeywardDlg& dlg);

// Whether every page the tree shows has been made ahead.
bool PagesMadeAhead(CKeywardDlg& dlg);
