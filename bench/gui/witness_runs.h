#pragma once

#include <optional>
#include <vector>

// What a machine witness's runs say (MachineWitness: the same fixed work again and again, each run timed
// on its thread's CPU clock): the machine's speed over a whole measurement, or at the moments of one
// round of it, on the steady clock that every process of the machine shares.
namespace uibench {

class WitnessRuns {
 public:
  // One run: its time on the thread's CPU clock, and when it ran on the steady clock (ms, SteadyMillis).
  struct Run {
    double work = 0;
    double from = 0;
    double to = 0;
  };
  struct Figures {
    int runs = 0;
    double work = 0;     // ms, the median run
    double largest = 0;  // ms
  };

  WitnessRuns() = default;
  explicit WitnessRuns(std::vector<Run> runs) : m_runs(std::move(runs)) {}

  const std::vector<Run>& runs() const { return m_runs; }
  bool empty() const { return m_runs.empty(); }
  Figures Overall() const;

  // The machine's speed at the moments of a span of the steady clock (from..to, ms): the median run of
  // those that ran within it, the span widened about its middle until it holds at least kRunsAtAMoment
  // runs (a short span holds few). Nothing when the witness has no runs.
  std::optional<double> MedianAround(double from, double to) const;
  // The longest of the runs that overlapped the span, if any did.
  std::optional<Run> LongestDuring(double from, double to) const;

  static constexpr std::size_t kRunsAtAMoment = 9;

 private:
  std::vector<Run> m_runs;  // in the order they ran
};

}  // namespace uibench
