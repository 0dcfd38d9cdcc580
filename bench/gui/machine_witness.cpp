#include "bench/gui/machine_witness.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "bench/gui/ui_heartbeat.h"
#include "bench/support/bound_check.h"

namespace uibench {
namespace {

constexpr auto kPause = std::chrono::milliseconds(4);
constexpr std::size_t kBlockBytes = std::size_t{16} << 20;
constexpr std::size_t kStride = 64;  // a cache line
constexpr long kStrides = 1'500'000;  // the walk's writes: most of the work
constexpr std::size_t kFileReadBytes = 64 * 1024;

using DisplayPtr = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The start of a file as a window's first show reads its files: opened, read, closed.
void ReadFileStart(const char* path) {
  const int file = ::open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return;
  static thread_local std::vector<char> buffer(kFileReadBytes);
  [[maybe_unused]] const ssize_t read = ::read(file, buffer.data(), buffer.size());
  ::close(file);
}

}  // namespace

MachineWitness::MachineWitness() : m_block(kBlockBytes, 1) {
  m_thread = std::jthread([this](std::stop_token stop) {
    const DisplayPtr connection(XOpenDisplay(nullptr), XCloseDisplay);
    // A pause that a stop ends: no run starts once the measurement beside it has ended.
    std::mutex pauseMutex;
    std::condition_variable_any pause;
    std::unique_lock lock(pauseMutex);
    while (!pause.wait_for(lock, stop, kPause, [] { return false; }) && !stop.stop_requested()) {
      const double from = SteadyMillis();
      const double work = TimeWork(connection.get());
      m_runs.push_back({.work = work, .from = from, .to = SteadyMillis()});
    }
  });
}

MachineWitness::~MachineWitness() = default;

MachineWitness::Figures MachineWitness::Stop() {
  m_thread.request_stop();
  if (m_thread.joinable()) m_thread.join();
  Figures figures;
  if (m_runs.empty()) return figures;
  std::vector<double> work;
  for (const Run& run : m_runs) work.push_back(run.work);
  figures.runs = static_cast<int>(work.size());
  figures.work = bench::Median(work);
  figures.largest = *std::ranges::max_element(work);
  return figures;
}

std::optional<MachineWitness::Run> MachineWitness::LongestRunDuring(double from, double to) const {
  std::optional<Run> longest;
  for (const Run& run : m_runs) {
    if (run.to < from || run.from > to) continue;
    if (!longest || run.work > longest->work) longest = run;
  }
  return longest;
}

double MachineWitness::TimeWork(Display* display) {
  // The walk writes every line it passes, as a first show fills its new memory, wrapping round the block.
  unsigned char* block = m_block.data();
  const double start = ThreadCpuMs();
  if (display) XSync(display, False);
  std::size_t at = 0;
  for (long i = 0; i < kStrides; ++i) {
    block[at] = static_cast<unsigned char>(block[at] + 1);
    at = (at + kStride) % kBlockBytes;
  }
  ReadFileStart("/proc/self/exe");
  return ThreadCpuMs() - start;
}

}  // namespace uibench
