#pragma once

#include <cstddef>
#include <optional>

#include "bench/gui/ui_heartbeat.h"
#include "testbed/token/fixture/token_bed.h"

class CKeywardDlg;

// One round of the certificate page of the main window with a token's certificates: the longest
// stretches of the user-interface thread's own work while the page shows for the first time (made,
// then painted), while its tree is filled after the log-in, and while it shows again (the token read
// again on a worker, the tree filled anew).
struct CertificatePageRound {
  uibench::Silence firstShow;
  uibench::Silence fillAfterLogIn;
  uibench::Silence laterShow;
};

// dlg: a main window up as the holder meets it, its slot watcher the only worker, the token not
// inserted; certificates: how many the token holds. The token is put in for the round and taken out
// after it. Nothing when a step did not come to its end within 10 s.
std::optional<CertificatePageRound> TimeCertificatePage(tokenbed::TokenBed& bed, const tokenbed::Token& token,
                                                        std::size_t certificates, CKeywardDlg& dlg);
