// Reading the token's certificates and signing hash lists, against the test-bed module. Reading 100
// certificates through the token layer has the goal of 1.2 times a bare Cryptoki loop that finds the same
// certificates, reads the same attributes and parses each certificate once: the run ends with that
// figure on the clock, the spread of the repetitions' ratios beside the goal (the instruction check
// judges the work). It fails only when a benchmark did not run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/bare_certificate_read.h"
#include "bench/support/bound_check.h"
#include "bench/support/holder_token.h"
#include "core/base64.h"
#include "platform/text_convert.h"
#include "testbed/token/fixture/token_bed.h"
#include "tests/support/test_settings.h"
#include "token/cert_names.h"
#include "token/hash_signing.h"
#include "token/p11_objects.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"

namespace {

constexpr char kReadCostGoal[] = "1.2";
constexpr int kGoalCertificates = 100;
constexpr int kTokenCertificates[] = {1, 10, kGoalCertificates};  // a token of each
constexpr int kHashesPerList = 50;

// Tokens holding 1, 10 and 100 certificates, one of them in the reader at a time.
class BenchWorld {
 public:
  BenchWorld() {
    tokenbed::TokenBed::UseModule(m_environment);
    for (const int count : kTokenCertificates) {
      m_tokens.emplace(count, bench::MakeHolderToken(m_bed, {.label = "Bench " + std::to_string(count)}, count));
    }
    m_signer = m_bed.CreateToken({.label = "Bench signer"});
    const auto pair = m_bed.AddKeyPair(m_signer, {.containerName = "kw-signer", .keyBits = 2048});
    m_signerThumbprint = Utf8ToWide(GetCertThumbprint(testpki::ToDer(pair.certificate.get())));
    if (P11LoadModule() != 1) throw std::runtime_error("the module does not load");
  }
  ~BenchWorld() {
    P11Finalize();
    P11UnloadModule();
  }

  // Puts the token with that many certificates (or the signer's, for 0) alone in the reader, with the
  // session open and the user logged in.
  void Select(int certificates) {
    if (certificates == m_selected) return;
    const tokenbed::Token& wanted = certificates == 0 ? m_signer : m_tokens.at(certificates);
    for (const auto& [count, token] : m_tokens) m_bed.Remove(token.serial);
    m_bed.Remove(m_signer.serial);
    m_bed.Insert(wanted.serial);
    // The slot list of the token before fails once and is built anew.
    if (P11OpenSession() != 0 && P11OpenSession() != 0) throw std::runtime_error("no session");
    if (P11LoginUser(Utf8ToWide(wanted.userPin)) != CKR_OK) throw std::runtime_error("no login");
    m_selected = certificates;
    // One read first, so that no benchmark pays for the files coming into the cache.
    std::vector<std::wstring> names;
    std::vector<CertContextPtr> contexts;
    std::vector<std::wstring> containers;
    P11ReadTokenCertificates(names, contexts, containers);
  }

  const std::wstring& signerThumbprint() const { return m_signerThumbprint; }

 private:
  testing_support::TestEnvironment m_environment;
  tokenbed::TokenBed m_bed;
  std::map<int, tokenbed::Token> m_tokens;
  tokenbed::Token m_signer;
  std::wstring m_signerThumbprint;
  int m_selected = -1;
};

BenchWorld* g_world = nullptr;

// A read benchmark on each token of the world, by its certificates.
void OnEveryToken(benchmark::internal::Benchmark* read) {
  read->ArgName("certificates")->Unit(benchmark::kMillisecond);
  for (const int count : kTokenCertificates) read->Arg(count);
}

void BM_ReadTokenCertificates(benchmark::State& state) {
  g_world->Select(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::wstring> names;
    std::vector<CertContextPtr> certificates;
    std::vector<std::wstring> containers;
    P11ReadTokenCertificates(names, certificates, containers);
    if (certificates.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("certificates missing");
    benchmark::DoNotOptimize(certificates.data());
  }
}
BENCHMARK(BM_ReadTokenCertificates)->Apply(OnEveryToken);

// The same certificates read by the bare Cryptoki loop, each parsed once.
void BM_BareCryptokiRead(benchmark::State& state) {
  g_world->Select(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const std::vector<bench::BareCertificate> certificates = bench::BareReadCertificates(*m_pFuncList, g_hSession);
    if (certificates.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("certificates missing");
    benchmark::DoNotOptimize(certificates.data());
  }
}
BENCHMARK(BM_BareCryptokiRead)->Apply(OnEveryToken);

void BM_SignHashList(benchmark::State& state) {
  g_world->Select(0);
  std::vector<std::string> hashes;
  for (int i = 0; i < kHashesPerList; ++i) hashes.push_back(Base64EncodeStd(std::string(32, static_cast<char>(i))));
  for (auto _ : state) {
    for (const auto& hash : hashes) {
      if (SignHashByThumbprint(g_world->signerThumbprint(), hash).empty()) state.SkipWithError("no signature");
    }
  }
}
BENCHMARK(BM_SignHashList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RecordingReporter reporter;
  {
    BenchWorld world;
    g_world = &world;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_world = nullptr;
  }
  benchmark::Shutdown();

  const std::string count = "certificates:" + std::to_string(kGoalCertificates);
  const std::vector<double> layer = reporter.RepetitionsOf("BM_ReadTokenCertificates/" + count);
  const std::vector<double> bare = reporter.RepetitionsOf("BM_BareCryptokiRead/" + count);
  bench::Figure("load average %s", bench::LoadAverage().c_str());
  // The repetitions ran in a random order of both benchmarks' together: pairing the nth of each pairs two
  // repetitions taken at random, which is what a round by turns does too.
  bench::RatioFigure("token layer's read of " + std::to_string(kGoalCertificates) +
                         " certificates, P11ReadTokenCertificates / bare Cryptoki loop, the nth repetition of each",
                     bench::PairRatios(layer, bare), kReadCostGoal);
  return reporter.failed() ? 1 : 0;
}
