/*
 * Runs the rounds of each kind, runs again the rounds that went over a step's goal, and judges
 * every step in runs of the machine witness. RunRounds fills each StepRounds with one silence per
 * round, then asks ToTryAgain which rounds to run again against the witness's runs so far. Report
 * then turns every try into witness runs through InWitnessRuns and checks the largest counted try
 * against the goal.
 */
#include "bench/gui/stretch_rounds.h"

#include <algorithm>
#include <cstdio>

#include "bench/support/bound_check.h"

namespace uibench {

// A median run of zero or less, or none at all, gives nothing rather than a division by it.
// Example: a 30 ms silence with a 2 ms median run about the round is 15 runs.
std::optional<double> InWitnessRuns(const Silence& round, SilenceMeasure measure, const WitnessRuns& witness) {
  const std::optional<double> run = witness.MedianAround(round.from, round.to);
  if (!run || *run <= 0) return std::nullopt;
  return round.*measure / *run;
}

std::vector<std::size_t> StepRounds::ToTryAgain(const WitnessRuns& witness) const {
  std::vector<std::size_t> again;
  for (std::size_t round = 0; round < m_tries.size(); ++round) {
    // Only a round's last try decides. A round whose witness had no run gives nothing here, so it
    // is not run again and Report fails on it. With kTries at 3, a round that has had three tries
    // is never run again.
    const std::optional<double> last = InWitnessRuns(m_tries[round].back(), m_measure, witness);
    if (last && *last > m_goal && m_tries[round].size() < kTries) again.push_back(round);
  }
  return again;
}

bool StepRounds::Report(const WitnessRuns& witness) const {
  std::vector<double> counted;
  std::vector<double> countedMs;
  for (std::size_t round = 0; round < m_tries.size(); ++round) {
    for (std::size_t attempt = 0; attempt < m_tries[round].size(); ++attempt) {
      const Silence& tried = m_tries[round][attempt];
      const std::optional<double> runs = InWitnessRuns(tried, m_measure, witness);
      if (!runs) {
        std::printf("check: UI-thread check: %s: no run of the witness: FAIL\n", m_what.c_str());
        return false;
      }
      // Each round's last try is the one that counts. Every try over the goal, the last one
      // included, is printed below.
      if (attempt + 1 == m_tries[round].size()) {
        counted.push_back(*runs);
        countedMs.push_back(tried.*m_measure);
      }
      if (*runs <= m_goal) continue;
      // When the witness had no run during the stretch, 0 is printed.
      const std::optional<WitnessRuns::Run> beside = witness.LongestDuring(tried.ownWorkFrom, tried.ownWorkTo);
      bench::Figure("  %s, round %zu, try %zu of at most %zu: %.1f ms, %.2f witness runs (its median run about the "
                    "round %.2f ms, its longest run during the longest stretch of own work %.2f ms); that stretch "
                    "%.1f ms of own work, about %.1f ms of it in the kernel by the scheduler's ticks, %ld page faults, "
                    "%ld of them major",
                    m_what.c_str(), round + 1, attempt + 1, kTries, tried.*m_measure, *runs,
                    tried.*m_measure / *runs, beside ? beside->work : 0.0, tried.ownWork, tried.ownWorkInKernel,
                    tried.ownWorkMinorFaults + tried.ownWorkMajorFaults, tried.ownWorkMajorFaults);
    }
  }
  if (counted.empty()) {
    std::printf("check: UI-thread check: %s: no round: FAIL\n", m_what.c_str());
    return false;
  }
  bench::Figure("%s, each round as it counts: %s witness runs (%s ms)", m_what.c_str(),
                bench::Joined(counted, 2).c_str(), bench::Joined(countedMs, 2).c_str());
  // Example: with a goal of 50 and counted rounds of 12, 48 and 30, the check holds; a single
  // round at 51 fails it.
  return bench::CheckBound("UI-thread check: " + m_what + ", the largest of " + std::to_string(counted.size()) +
                               " rounds as they count (a round over the goal run again, at most " +
                               std::to_string(kTries) + " tries, the last counting), in runs of the witness's fixed "
                               "work about the round",
                           *std::ranges::max_element(counted), m_goal);
}

std::string RunRounds(std::vector<RoundKind>& kinds, int rounds, const MachineWitness& witness) {
  for (int round = 1; round <= rounds; ++round) {
    for (RoundKind& kind : kinds) {
      const std::optional<std::vector<Silence>> steps = kind.run();
      if (!steps) return kind.name + ", round " + std::to_string(round) + ": no report";
      // run must give at least one silence per step, because each step takes the silence at its
      // own index.
      for (std::size_t step = 0; step < kind.steps.size(); ++step) kind.steps[step].AddRound((*steps)[step]);
    }
  }
  // This gives two more passes, since the first try has already run. Each pass judges against the
  // witness's runs up to that moment.
  for (std::size_t attempt = 1; attempt < StepRounds::kTries; ++attempt) {
    const WitnessRuns runs = witness.RunsSoFar();
    for (RoundKind& kind : kinds) {
      std::vector<std::vector<std::size_t>> again;
      std::vector<std::size_t> wanted;
      for (const StepRounds& step : kind.steps) {
        again.push_back(step.ToTryAgain(runs));
        wanted.insert(wanted.end(), again.back().begin(), again.back().end());
      }
      std::ranges::sort(wanted);
      // A round that several steps want is run only once. Only the steps that asked for it take
      // the new try.
      wanted.erase(std::ranges::unique(wanted).begin(), wanted.end());
      for (const std::size_t round : wanted) {
        const std::optional<std::vector<Silence>> steps = kind.run();
        if (!steps) return kind.name + ", round " + std::to_string(round + 1) + " again: no report";
        for (std::size_t step = 0; step < kind.steps.size(); ++step) {
          if (std::ranges::find(again[step], round) != again[step].end()) kind.steps[step].AddTry(round, (*steps)[step]);
        }
      }
    }
  }
  return {};
}

}  // namespace uibench
