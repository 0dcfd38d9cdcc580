#include "bench/support/instruction_count.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <stdexcept>
#include <thread>

#include "bench/support/bound_check.h"

namespace bench {
namespace {

constexpr char kOutputName[] = "callgrind.out";

// What a file of callgrind's says of itself, from its head and its totals.
CallgrindRun::Dump ReadDump(const std::filesystem::path& file) {
  CallgrindRun::Dump dump{.file = file, .trigger = {}, .thread = 0, .instructions = 0};
  std::ifstream lines(file);
  constexpr std::string_view kTrigger = "desc: Trigger: ";
  constexpr std::string_view kClientRequest = "Client Request: ";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(kTrigger, 0) == 0) {
      dump.trigger = line.substr(kTrigger.size());
      if (dump.trigger.rfind(kClientRequest, 0) == 0) dump.trigger.erase(0, kClientRequest.size());
    } else if (line.rfind("thread: ", 0) == 0) {
      dump.thread = std::stoi(line.substr(8));
    } else if (line.rfind("summary: ", 0) == 0) {
      dump.instructions = std::stoull(line.substr(9));
    }
  }
  return dump;
}

std::string Joined(const std::vector<double>& values) {
  std::string text;
  for (const double value : values) {
    char figure[32];
    std::snprintf(figure, sizeof figure, "%s%.3f", text.empty() ? "" : ", ", value);
    text += figure;
  }
  return text;
}

}  // namespace

CallgrindRun::CallgrindRun(std::vector<std::string> options) : m_options(std::move(options)) {
  std::string pattern = (std::filesystem::temp_directory_path() / "callgrind-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no folder for callgrind's files");
  m_folder = pattern;
}

CallgrindRun::~CallgrindRun() {
  std::error_code ignored;
  std::filesystem::remove_all(m_folder, ignored);
}

std::vector<std::string> CallgrindRun::Command(const std::vector<std::string>& program) const {
  std::vector<std::string> command{KW_VALGRIND_PATH, "--tool=callgrind", "--quiet",
                                   "--callgrind-out-file=" + (m_folder / kOutputName).string() + ".%p"};
  command.insert(command.end(), m_options.begin(), m_options.end());
  command.insert(command.end(), program.begin(), program.end());
  return command;
}

std::vector<CallgrindRun::Dump> CallgrindRun::Dumps() const {
  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
  for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
    files.emplace_back(entry.last_write_time(), entry.path());
  }
  // Written in order; a file's parts and threads tell apart those written in the same tick.
  std::ranges::sort(files);
  std::vector<Dump> dumps;
  for (const auto& [written, file] : files) dumps.push_back(ReadDump(file));
  return dumps;
}

std::optional<unsigned long long> CallgrindRun::InstructionsAt(const std::string& trigger, int thread) const {
  for (const Dump& dump : Dumps()) {
    if (dump.trigger == trigger && dump.thread == thread) return dump.instructions;
  }
  return std::nullopt;
}

unsigned long long CallsTo(const std::filesystem::path& dump, const std::string& functionName) {
  // Function names are written once with their number, "(12) name", and later by the number alone.
  std::map<std::string, std::string> names;
  std::ifstream lines(dump);
  bool calledMatches = false;
  unsigned long long calls = 0;
  for (std::string line; std::getline(lines, line);) {
    const bool called = line.rfind("cfn=", 0) == 0;
    if (called || line.rfind("fn=", 0) == 0) {
      const std::string reference = line.substr(line.find('=') + 1);
      const std::size_t numberEnd = reference.find(')');
      std::string name = reference;
      if (reference.rfind('(', 0) == 0 && numberEnd != std::string::npos) {
        const std::string number = reference.substr(0, numberEnd + 1);
        if (numberEnd + 1 < reference.size()) names[number] = reference.substr(numberEnd + 2);
        name = names[number];
      }
      if (called) calledMatches = name.find(functionName) != std::string::npos;
    } else if (line.rfind("calls=", 0) == 0) {
      if (calledMatches) calls += std::stoull(line.substr(6));
      calledMatches = false;
    }
  }
  return calls;
}

int AwaitEnd(pid_t pid, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t reaped = waitpid(pid, &status, WNOHANG);
    if (reaped == pid) return status;
    if (reaped == -1 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
      }
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void InstructionFigure(const std::string& what, const std::vector<double>& counts) {
  std::vector<double> millions;
  for (const double count : counts) millions.push_back(count / 1e6);
  Figure("%s: %.3f million instructions (runs: %s)", what.c_str(), Median(millions), Joined(millions).c_str());
}

bool CheckInstructions(const std::string& what, const std::vector<double>& program, const std::vector<double>& floor,
                       double bound) {
  std::vector<double> ratios;
  for (std::size_t run = 0; run < std::min(program.size(), floor.size()); ++run) ratios.push_back(program[run] / floor[run]);
  if (ratios.empty()) {
    std::printf("check: %s: no count: FAIL\n", what.c_str());
    return false;
  }
  Figure("%s: the runs' ratios %s, lowest %.4f, highest %.4f", what.c_str(), Joined(ratios).c_str(),
         *std::ranges::min_element(ratios), *std::ranges::max_element(ratios));
  return CheckBound(what + ", median of the runs", Median(program) / Median(floor), bound);
}

}  // namespace bench
