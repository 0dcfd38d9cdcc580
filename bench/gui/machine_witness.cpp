#include "bench/gui/machine_witness.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "bench/support/bound_check.h"

namespace uibench {
namespace {

constexpr double kWorkMs = 2.0;
constexpr auto kPause = std::chrono::milliseconds(12);

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

MachineWitness::MachineWitness() {
  // Calibrated on the median of a few runs of a known size; the figures then compare like with like.
  m_rounds = 100'000;
  std::vector<double> trial;
  for (int i = 0; i < 9; ++i) trial.push_back(TimeWork());
  const double trialMs = bench::Median(trial);
  if (trialMs > 0) m_rounds = std::max(1L, static_cast<long>(static_cast<double>(m_rounds) * kWorkMs / trialMs));
  m_thread = std::jthread([this](std::stop_token stop) {
    // A pause that a stop ends: no run starts once the measurement beside it has ended.
    std::mutex pauseMutex;
    std::condition_variable_any pause;
    std::unique_lock lock(pauseMutex);
    while (!pause.wait_for(lock, stop, kPause, [] { return false; }) && !stop.stop_requested()) {
      m_runs.push_back(TimeWork());
    }
  });
}

MachineWitness::~MachineWitness() = default;

MachineWitness::Figures MachineWitness::Stop(double boundMs) {
  m_thread.request_stop();
  if (m_thread.joinable()) m_thread.join();
  Figures figures;
  if (m_runs.empty()) return figures;
  figures.runs = static_cast<int>(m_runs.size());
  figures.work = bench::Median(m_runs);
  figures.largest = *std::ranges::max_element(m_runs);
  figures.overBound = static_cast<int>(std::ranges::count_if(m_runs, [&](double run) { return run > boundMs; }));
  return figures;
}

double MachineWitness::TimeWork() const {
  // A linear congruential walk over a small table: no calls, no allocation, the same every time.
  static thread_local std::vector<std::uint32_t> table(1 << 14);
  const double start = ThreadCpuMs();
  std::uint64_t x = 1;
  for (long i = 0; i < m_rounds; ++i) {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    table[(x >> 40) & (table.size() - 1)] += static_cast<std::uint32_t>(x);
  }
  return ThreadCpuMs() - start;
}

}  // namespace uibench
