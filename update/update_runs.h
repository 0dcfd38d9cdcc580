#pragma once

#include <atomic>
#include <optional>

#include "update/update_check.h"

// The two ways a check runs, from the start of the worker to its last word on the page.
namespace update {

// Silent: sets the ready flag when the updater waits verified; never clears it (a signal another check
// gave stays until the timer takes it).
CheckResult RunAutomaticCheck(DownloadSession& session, const CheckInputs& inputs, UpdateView& view,
                              std::atomic<bool>& updateReady);

struct ManualResult {
  SizeResult size = SizeResult::kNotOpened;
  std::optional<CheckResult> check;  // none when the size query failed
};

// The Update button's check: the size first ("876=" or "877=" with "23=" when downloads are off, "60="
// when the server cannot be reached or names no length; "62=" with "23=" when it answers that it has no
// updater), then the check with its question, and every outcome reported: "61=", the progress bar full
// and the ready flag set, "62=" with "23=" for results 2, 4 and 5, "22=" and "19=" after a No. The
// buttons are left to the caller.
ManualResult RunManualCheck(DownloadSession& session, const CheckInputs& inputs, UpdateView& view,
                            std::atomic<bool>& updateReady);

}  // namespace update
