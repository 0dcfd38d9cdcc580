// The service calls of one synchronisation as the program makes them, beside a bare TLS exchange of the
// same pattern, against the loopback service running as a process of its own (round_trip_world.h). The
// runs of both sides interleave and repeat; the spread of the repetitions' ratios is printed beside the
// goal (1.2), a figure of the clock (the instruction check judges the work), with the share of the
// program's calls that resumed a TLS session, as the service saw them. It fails only when a call fails.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench/support/bound_check.h"
#include "bench/ws/round_trip_world.h"

namespace {

using namespace wsbench;

constexpr char kGoal[] = "1.2";

RoundTripWorld& Shared() {
  static RoundTripWorld world;
  return world;
}

void ProgramPattern(benchmark::State& state) {
  RoundTripWorld& world = Shared();
  for (auto _ : state) {
    if (!ProgramRun(world)) {
      state.SkipWithError("a call failed");
      break;
    }
  }
}

void BarePattern(benchmark::State& state) {
  RoundTripWorld& world = Shared();
  static const std::vector<std::string> calls = RecordedRunBytes(world);
  // One client context for the process, its last session kept from run to run.
  static BareClient client(world);
  const int resumedBefore = client.resumed();
  for (auto _ : state) {
    if (!client.Run(calls)) {
      state.SkipWithError("an exchange failed");
      return;
    }
  }
  // The share of connections that resumed: near 1 shows the floor resumes as the program should.
  state.counters["resumed"] =
      benchmark::Counter(static_cast<double>(client.resumed() - resumedBefore) / static_cast<double>(calls.size()),
                         benchmark::Counter::kAvgIterations);
}

BENCHMARK(BarePattern)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ProgramPattern)->Unit(benchmark::kMicrosecond)->UseRealTime();

// How many of the program's calls resumed a TLS session, as the service saw them, over runs of their
// own after the benchmarks (the floor's calls send the same bytes): the first of each run (a new
// context), and those after it.
void PrintProgramResumption(RoundTripWorld& world) {
  constexpr int kRuns = 20;
  const std::size_t before = world.Requests().size();
  for (int run = 0; run < kRuns; ++run) {
    if (!ProgramRun(world)) return;
  }
  const std::vector<nlohmann::json> requests = world.Requests();
  int firstCalls = 0;
  int firstResumed = 0;
  int laterCalls = 0;
  int laterResumed = 0;
  for (std::size_t i = before; i < requests.size(); ++i) {
    const bool resumed = requests[i]["tlsResumed"].get<bool>();
    if (requests[i]["operation"] == "getTokenInfo") {
      ++firstCalls;
      firstResumed += resumed ? 1 : 0;
    } else {
      ++laterCalls;
      laterResumed += resumed ? 1 : 0;
    }
  }
  bench::Figure("of %d more runs of the program's calls, resumed TLS sessions as the service saw them: the first call "
                "of a run %d of %d, the later ones %d of %d",
                kRuns, firstResumed, firstCalls, laterResumed, laterCalls);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RecordingReporter reporter;
  try {
    Shared();
  } catch (const std::exception& error) {
    std::printf("FAILED: %s\n", error.what());
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto bare = reporter.TimeOf("BarePattern/real_time");
  const auto program = reporter.TimeOf("ProgramPattern/real_time");
  if (reporter.failed() || !bare || !program || *bare <= 0) {
    std::printf("FAILED: both benchmarks must run without error\n");
    return 1;
  }
  bench::Figure("load average %s; one run = getTokenInfo and %d setStatusInfo, medians: program %.0f us, bare TLS %.0f us",
                bench::LoadAverage().c_str(), kStatusReports, *program, *bare);
  PrintProgramResumption(Shared());
  // The repetitions ran in a random order of both benchmarks' together: pairing the nth of each pairs two
  // repetitions taken at random, which is what a round by turns does too.
  bench::RatioFigure("service calls, the program's / bare TLS of the same pattern, the nth repetition of each",
                     bench::PairRatios(reporter.RepetitionsOf("ProgramPattern/real_time"),
                                       reporter.RepetitionsOf("BarePattern/real_time")),
                     kGoal);
  return 0;
}
