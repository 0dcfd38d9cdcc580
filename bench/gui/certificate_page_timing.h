#pragma once

#include <functional>

#include "bench/gui/ui_heartbeat.h"
#include "testbed/token/fixture/token_bed.h"

class CKeywardDlg;

// The certificate page of the main window with a token's certificates, round after round on a fresh
// window: the longest stretches of the user-interface thread's own work while the page shows for the
// first time (made, then painted), while its tree is filled after the log-in, and while it shows again
// (the token read again on a worker, the tree filled anew).
struct CertificatePageSilences {
  uibench::SilenceRuns firstShow;
  uibench::SilenceRuns fillAfterLogIn;
  uibench::SilenceRuns laterShow;
  bool complete = true;  // every round reached every step
};

// freshWindow: a new main window whose slot watcher runs, the token not inserted; certificates: how many
// the token holds.
CertificatePageSilences TimeCertificatePage(tokenbed::TokenBed& bed, const tokenbed::Token& token,
                                            std::size_t certificates, int rounds,
                                            const std::function<CKeywardDlg&()>& freshWindow);
