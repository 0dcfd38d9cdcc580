#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/gui/ui_heartbeat.h"

// A round of a measurement of the UI thread in a process of its own, just started, as the holder meets the
// program: this bench run again with the round's flag, the path of its report and the arguments of the
// round's kind. The child times the round's steps (the UI thread's longest silences, one a step) and
// writes them to its report; the parent reads them back.
namespace uibench {

struct RoundRequest {
  std::filesystem::path report;
  std::vector<std::string> arguments;  // the kind's own
};

// The child's side: its request, when its arguments are the flag, a report and `arguments` more (none
// else); and its steps, written for the parent to read.
std::optional<RoundRequest> RoundRequestOf(int argc, char** argv, const char* flag, std::size_t arguments);
void WriteRoundReport(const std::filesystem::path& report, const std::vector<Silence>& steps);

// The parent's side: one round in a fresh process (ended if it has not ended within a minute); its
// steps, or nothing when it wrote no report of that many.
std::optional<std::vector<Silence>> RunRoundProcess(const char* flag, const std::vector<std::string>& arguments,
                                                    std::size_t steps);

}  // namespace uibench
