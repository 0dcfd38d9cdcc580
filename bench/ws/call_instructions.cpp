// One synchronisation's service calls on the client's side, counted in instructions under callgrind: the
// program's run (a new service context, getTokenInfo with ten records, two setStatusInfo reports)
// against a bare client of the same runtime doing the same exchange, XML and all (round_trip_world.h:
// BareSoapClient), in one process, the loopback service in a process of its own outside valgrind. The
// bare TLS client sending the run's bytes, which parses no XML, is counted beside them for what the
// exchange's TLS alone costs. What each side makes once for the process (the program's TLS client, the
// bare clients' TLS contexts) is made by a run before the counted ones. The count does not move with
// the machine's load; a few runs of each, by turns, show that it does not move from run to run either.
// Bound 1.2.
//
// Run without arguments it runs itself under callgrind with kCountedFlag and judges the counts.
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/bound_check.h"
#include "bench/support/counted_span.h"
#include "bench/support/instruction_count.h"
#include "bench/support/spawned_program.h"
#include "bench/ws/round_trip_world.h"

namespace {

using namespace wsbench;

constexpr char kCountedFlag[] = "--counted";
constexpr int kRuns = 3;
constexpr double kCallsBound = 1.2;
constexpr std::chrono::seconds kRunLimit{300};

std::string SpanName(const char* side, int run) { return std::string(side) + " " + std::to_string(run); }

// Under callgrind: a run of each side first, then kRuns of each by turns, each counted as a dump of its own.
int RunCounted() {
  RoundTripWorld world;
  const std::vector<std::string> calls = RecordedRunBytes(world);
  BareSoapClient bare(world);
  BareClient bareTls(world);
  if (!bare.Run() || !bareTls.Run(calls)) return 1;
  const auto counted = [](const std::string& name, const std::function<bool()>& run) {
    const bench::CountedSpan span(name.c_str());
    return run();
  };
  const std::size_t before = world.Requests().size();
  for (int run = 0; run < kRuns; ++run) {
    const bool ok = counted(SpanName("program", run), [&] { return ProgramRun(world); }) &&
                    counted(SpanName("bare", run), [&] { return bare.Run(); }) &&
                    counted(SpanName("bare TLS", run), [&] { return bareTls.Run(calls); });
    if (!ok) return 1;
  }
  // Every side's connections resume the session of the one before, as the service saw them: a side that
  // made a full handshake would not compare.
  const std::vector<nlohmann::json> requests = world.Requests();
  for (std::size_t i = before; i < requests.size(); ++i) {
    if (!requests[i]["tlsResumed"].get<bool>()) {
      std::fprintf(stderr, "a counted call made a full TLS handshake\n");
      return 1;
    }
  }
  return 0;
}

std::vector<double> Counts(const bench::CallgrindRun& callgrind, const char* side) {
  std::vector<double> counts;
  for (int run = 0; run < kRuns; ++run) {
    const auto count = callgrind.InstructionsAt(SpanName(side, run));
    if (!count) throw std::runtime_error(std::string("no count of a run: ") + side);
    counts.push_back(static_cast<double>(*count));
  }
  return counts;
}

int CountAndJudge(const char* self) {
  const bench::CallgrindRun callgrind({});
  SpawnedProgram counted(callgrind.Command({self, kCountedFlag}));
  if (!counted.started()) throw std::runtime_error("valgrind did not start");
  const int status = bench::AwaitEnd(counted.pid(), kRunLimit);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the counted calls failed");
  const std::vector<double> program = Counts(callgrind, "program");
  const std::vector<double> bare = Counts(callgrind, "bare");
  bench::Figure("load average %s; one run = getTokenInfo and %d setStatusInfo, instructions under callgrind, %d runs "
                "of each by turns",
                bench::LoadAverage().c_str(), kStatusReports, kRuns);
  bench::InstructionFigure("the program's calls", program);
  bench::InstructionFigure("a bare client of the same runtime, the same exchange", bare);
  bench::InstructionFigure("bare TLS sending the same bytes, no XML (not checked)", Counts(callgrind, "bare TLS"));
  return bench::CheckInstructions("ws instruction check: the program's calls / a bare client of the same runtime",
                                  program, bare, kCallsBound)
             ? 0
             : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 2 && std::string_view(argv[1]) == kCountedFlag) return RunCounted();
    return CountAndJudge(argv[0]);
  } catch (const std::exception& error) {
    std::printf("check: ws instruction check: %s: FAIL\n", error.what());
    return 1;
  }
}
