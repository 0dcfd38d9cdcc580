/*
 * Sums up the witness's runs in three ways: the median and the largest over all runs, the median
 * of the runs nearest a span's middle, and the longest run overlapping a span.
 */
#include "bench/gui/witness_runs.h"

#include <algorithm>

#include "bench/support/bound_check.h"

namespace uibench {

WitnessRuns::Figures WitnessRuns::Overall() const {
  Figures figures;
  if (m_runs.empty()) return figures;
  std::vector<double> work;
  for (const Run& run : m_runs) work.push_back(run.work);
  figures.runs = static_cast<int>(work.size());
  figures.work = bench::Median(work);
  figures.largest = *std::ranges::max_element(work);
  return figures;
}

std::optional<double> WitnessRuns::MedianAround(double from, double to) const {
  if (m_runs.empty()) return std::nullopt;
  // The runs nearest the span's middle first: the kRunsAtAMoment nearest, and every one within the span.
  const double middle = (from + to) / 2;
  const auto distance = [middle](const Run& run) {
    // Zero when the run covers the middle; otherwise the gap from the middle to the run's nearer
    // end, e.g. middle 100 and a run from 103 to 105 give 3.
    return std::max(0.0, std::max(run.from - middle, middle - run.to));
  };
  std::vector<Run> nearest = m_runs;
  std::ranges::sort(nearest, {}, distance);
  std::vector<double> work;
  for (const Run& run : nearest) {
    const bool within = run.to >= from && run.from <= to;
    // Every overlapping run lies within half the span's width of the middle and every other run
    // lies further away, so after the sort all overlapping runs are taken first; runs outside the
    // span are then added only until there are nine.
    if (!within && work.size() >= kRunsAtAMoment) break;
    work.push_back(run.work);
  }
  return bench::Median(work);
}

std::optional<WitnessRuns::Run> WitnessRuns::LongestDuring(double from, double to) const {
  std::optional<Run> longest;
  for (const Run& run : m_runs) {
    // A run that only touches an end of the span still counts as overlapping.
    if (run.to < from || run.from > to) continue;
    if (!longest || run.work > longest->work) longest = run;
  }
  return longest;
}

}  // namespace uibench
