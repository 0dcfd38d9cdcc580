#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/gui/page_show_timing.h"
#include "bench/gui/ui_heartbeat.h"

// The pages the tree shows, timed as the holder meets them in a program just started: each run is this
// bench started again as a process of its own with the flag, its report file, the folder of the parent's
// token bed, the serial of the token there and the key of the page's item; the child copies the bed's
// tokens into a test world of its own (cheaper than making the certificates anew), opens a main window,
// times one round of the page (TimePage) and writes it to the report file.
inline constexpr char kPageRunFlag[] = "--page-run";

struct PageRunRequest {
  std::filesystem::path report;
  std::filesystem::path bedFolder;
  std::string serial;
  std::string pageKey;
};

// The child's side: its request from its arguments (none when they are not a child's), and its round,
// for the parent to read.
std::optional<PageRunRequest> PageRunRequestOf(int argc, char** argv);
void WritePageReport(const std::filesystem::path& file, const PageRound& round);

// A page's rounds, in the order they ran.
struct PageRuns {
  const TreePage* page = nullptr;
  uibench::SilenceRuns firstShow;
  uibench::SilenceRuns fillAfterLogIn;  // the certificate page only
  uibench::SilenceRuns laterShow;       // the certificate page only
};

struct PageShowRuns {
  std::vector<PageRuns> pages;  // in the order of TreePages()
  std::string failure;          // empty when every run gave its round
};

// The parent's side: `rounds` rounds, each the pages one after the other, each page a fresh process on the
// token of that serial in the bed's folder (out of its slot); stops at the first run that gives no round.
PageShowRuns TimePagesInProcesses(int rounds, const std::filesystem::path& bedFolder, const std::string& serial);
