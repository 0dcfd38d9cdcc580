// Reading 100 certificates as a whole process: this program started to read them through the token
// layer (load the module, open the session, read, exit), beside pkcs11-tool listing the certificate
// objects of the same token through the same module. Both run by turns, many times; the median of the
// ratios of the two runs of each turn is compared with the bound (1.0), the medians of their
// wall-clock times printed beside it. Without pkcs11-tool (Debian's opensc) the comparison is skipped.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/bound_check.h"
#include "testbed/token/fixture/token_bed.h"
#include "tests/support/test_settings.h"
#include "token/p11_objects.h"
#include "token/p11_session.h"

extern char** environ;

namespace {

constexpr int kCertificates = 100;
constexpr int kRuns = 25;
constexpr double kProcessBound = 1.0;
constexpr char kReadOnce[] = "--read-once";
constexpr char kPkcs11Tool[] = "/usr/bin/pkcs11-tool";

// The child's work: what the program does to read the token's certificates, with the parent's settings
// (the test sandbox every test program starts in drops the settings variable).
int ReadOnce(const char* settingsPath) {
  setenv("ZEL_KEYWARD_SETTINGS", settingsPath, 1);
  if (P11LoadModule() != 1 || P11OpenSession() != 0) return 2;
  std::vector<std::wstring> names;
  std::vector<CertContextPtr> certificates;
  std::vector<std::wstring> containers;
  P11ReadTokenCertificates(names, certificates, containers);
  P11Finalize();
  P11UnloadModule();
  return certificates.size() == kCertificates ? 0 : 3;
}

// Runs the command with its output dropped; its wall-clock time in milliseconds, or a negative number
// when it fails.
double TimedRun(const std::vector<std::string>& command) {
  std::vector<char*> arguments;
  for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed.count() : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kReadOnce) == 0) return ReadOnce(argv[2]);
  if (access(kPkcs11Tool, X_OK) != 0) {
    std::printf("process check skipped: %s is missing (Debian package opensc)\n", kPkcs11Tool);
    return 0;
  }
  try {
    testing_support::TestEnvironment environment;
    tokenbed::TokenBed bed;
    tokenbed::TokenBed::UseModule(environment);
    const ossl::PKey key = testpki::MakeRsaKey(1024);
    const tokenbed::Token token = bed.CreateToken({.label = "Process bench"});
    for (int i = 0; i < kCertificates; ++i) {
      testpki::CertificateOptions options;
      options.serialHex = std::to_string(1000 + i);
      const auto certificate = bed.ca().Issue(key.get(), {{"CN", "Holder " + std::to_string(i)}}, options);
      bed.AddCertificate(token, certificate.get(), {.containerName = "kw-" + std::to_string(i)});
    }

    const std::vector<std::string> layer = {argv[0], kReadOnce, environment.settingsPath().string()};
    const std::vector<std::string> tool = {kPkcs11Tool, "--module", tokenbed::ModulePath(),
                                           "--list-objects", "--type", "cert"};
    std::vector<double> layerTimes;
    std::vector<double> toolTimes;
    std::vector<double> ratios;
    // One run of each first, so that neither pays for the files coming into the cache.
    if (TimedRun(layer) < 0 || TimedRun(tool) < 0) throw std::runtime_error("a reading process failed");
    for (int i = 0; i < kRuns; ++i) {
      layerTimes.push_back(TimedRun(layer));
      toolTimes.push_back(TimedRun(tool));
      if (layerTimes.back() < 0 || toolTimes.back() < 0) throw std::runtime_error("a reading process failed");
      ratios.push_back(layerTimes.back() / toolTimes.back());
    }
    bench::Figure("load average %s; %d certificates, whole process, medians of %d runs by turns: token layer %.1f ms, "
                  "pkcs11-tool %.1f ms",
                  bench::LoadAverage().c_str(), kCertificates, kRuns, bench::Median(layerTimes),
                  bench::Median(toolTimes));
    return bench::CheckBound("process check: token layer / pkcs11-tool, median of the turns' ratios",
                             bench::Median(ratios), kProcessBound)
               ? 0
               : 1;
  } catch (const std::exception& error) {
    std::printf("process check failed: %s\n", error.what());
    return 1;
  }
}
