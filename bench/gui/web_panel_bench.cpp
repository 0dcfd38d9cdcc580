// The memory of the program with its web panel showing a page, beside a bare wxWidgets frame with a web
// view made with the toolkit's default settings showing the same page (bare_web_frame), under Xvfb.
// Each is started as a process of its own, by turns, left until its web view has asked for the page and
// a while longer, and its process tree's proportional set (each shared page split among the processes
// that map it, so the web engine's helper processes count as much as they cost) is taken. The medians
// are compared with the bound: the program at most 0.85 times the bare frame. CTest runs it under
// xvfb-run.
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/gui/process_tree.h"
#include "bench/support/bound_check.h"
#include "bench/support/spawned_program.h"
#include "tests/app/app_world.h"
#include "tests/support/page_server.h"

namespace {

constexpr int kPairs = 5;
constexpr double kBound = 0.85;
constexpr std::chrono::seconds kLoadLimit{30};
// After the page was asked for: the page laid out and painted, the engine's start-up work done.
constexpr std::chrono::seconds kSettle{6};

// A page as a certificate authority's panel would show it: styled text, a list, a link.
constexpr char kPage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>ZEL CA</title><style>"
    "body{font-family:sans-serif;background:#eef2fa;margin:16px}h1{color:#3c5795;font-size:20px}"
    ".box{border:1px solid #99a;border-radius:6px;padding:10px;background:#fff}</style></head><body>"
    "<h1>D\u1ecbch v\u1ee5 ch\u1ee9ng th\u01b0 s\u1ed1</h1><div class=\"box\"><p>Welcome. This page tells the "
    "token holder about the authority's services.</p><ul><li>Renewal</li><li>Registration</li><li>Support</li>"
    "</ul><p><a href=\"#news\">News</a></p></div></body></html>";

// The process tree's memory once the program's web view has asked for the page and settled; nothing
// when the program ends first or no web view asks within the limit.
std::optional<procbench::TreeMemory> MemoryShowingPage(const std::vector<std::string>& command, PageServer& page) {
  const int loadsBefore = page.webEngineLoads();
  SpawnedProgram program(command);
  const auto end = std::chrono::steady_clock::now() + kLoadLimit;
  while (page.webEngineLoads() == loadsBefore) {
    if (!program.Running() || std::chrono::steady_clock::now() > end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(kSettle);
  if (!program.Running()) return std::nullopt;
  return procbench::TreeMemoryOf(program.pid());
}

}  // namespace

int main() {
  AppWorld world;
  PageServer page(kPage);
  // The program shows the configuration's web panel page when it is online.
  world.env.Set("ForceOnline", "1");
  world.ServeConfig("ID09=" + page.url() + "\r\n");

  std::vector<double> programPss;
  std::vector<double> barePss;
  std::vector<double> programRss;
  std::vector<double> bareRss;
  std::vector<int> programProcesses;
  for (int pair = 0; pair < kPairs; ++pair) {
    std::fprintf(stderr, "pair %d of %d\n", pair + 1, kPairs);
    const std::optional<procbench::TreeMemory> bare = MemoryShowingPage({KW_BARE_WEB_FRAME_PATH, page.url()}, page);
    const std::optional<procbench::TreeMemory> program = MemoryShowingPage({KW_PROGRAM_PATH}, page);
    if (!bare || !program) {
      std::printf("check: web panel check: %s did not show the page within %lld s: FAIL\n",
                  bare ? "the program" : "the bare web frame", static_cast<long long>(kLoadLimit.count()));
      return 1;
    }
    barePss.push_back(bare->proportionalMiB);
    bareRss.push_back(bare->residentMiB);
    programPss.push_back(program->proportionalMiB);
    programRss.push_back(program->residentMiB);
    programProcesses.push_back(program->descendants);
  }
  const double program = bench::Median(programPss);
  const double bare = bench::Median(barePss);
  bench::Figure("load average %s; the page shown, process trees (medians of %d, by turns): program %.1f MiB PSS / "
                "%.1f MiB RSS (%d child processes), bare web frame with default settings %.1f MiB PSS / %.1f MiB RSS",
                bench::LoadAverage().c_str(), kPairs, program, bench::Median(programRss), programProcesses.back(),
                bare, bench::Median(bareRss));
  return bench::CheckBound("web panel check: PSS of the program's process tree with its web panel shown / the bare "
                           "web frame's",
                           program / bare, kBound)
             ? 0
             : 1;
}
