// Reading the token's certificates and signing hash lists, against the test-bed module. Reading 100
// certificates through the token layer must cost at most 1.2 times a bare Cryptoki loop that finds the
// same certificates, reads the same attributes and parses each certificate once: the run ends with that
// check (on the medians when the benchmarks are repeated) and fails when it does not hold.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <openssl/x509.h>

#include "bench/support/bound_check.h"
#include "core/base64.h"
#include "platform/text_convert.h"
#include "testbed/token/fixture/token_bed.h"
#include "tests/support/test_settings.h"
#include "token/cert_names.h"
#include "token/hash_signing.h"
#include "token/p11_objects.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"
#include "token/vendor_extensions.h"

namespace {

constexpr double kReadCostBound = 1.2;
constexpr int kBoundCertificates = 100;
constexpr int kHashesPerList = 50;

// Tokens holding 1, 10 and 100 certificates, one of them in the reader at a time.
class BenchWorld {
 public:
  BenchWorld() {
    tokenbed::TokenBed::UseModule(m_environment);
    const ossl::PKey key = testpki::MakeRsaKey(1024);
    for (const int count : {1, 10, kBoundCertificates}) {
      const tokenbed::Token token = m_bed.CreateToken({.label = "Bench " + std::to_string(count)});
      for (int i = 0; i < count; ++i) {
        testpki::CertificateOptions options;
        options.serialHex = std::to_string(1000 + i);
        const auto certificate = m_bed.ca().Issue(key.get(), {{"CN", "Holder " + std::to_string(i)}}, options);
        m_bed.AddCertificate(token, certificate.get(), {.containerName = "kw-" + std::to_string(i)});
      }
      m_tokens.emplace(count, token);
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
BENCHMARK(BM_ReadTokenCertificates)
    ->ArgName("certificates")
    ->Arg(1)
    ->Arg(10)
    ->Arg(kBoundCertificates)
    ->Unit(benchmark::kMillisecond);

// The same certificates found and read with plain Cryptoki calls, each object's CKA_VALUE and container
// name read with two calls (lengths, then values) as the token layer reads them, and each certificate
// parsed once.
void BM_BareCryptokiRead(benchmark::State& state) {
  g_world->Select(static_cast<int>(state.range(0)));
  CK_OBJECT_CLASS certificateClass = CKO_CERTIFICATE;
  CK_BBOOL onToken = CK_TRUE;
  CK_ATTRIBUTE search[] = {{CKA_CLASS, &certificateClass, sizeof certificateClass},
                           {CKA_TOKEN, &onToken, sizeof onToken}};
  for (auto _ : state) {
    std::vector<CK_OBJECT_HANDLE> objects;
    m_pFuncList->C_FindObjectsInit(g_hSession, search, 2);
    for (;;) {
      CK_OBJECT_HANDLE batch[64];
      CK_ULONG count = 0;
      if (m_pFuncList->C_FindObjects(g_hSession, batch, 64, &count) != CKR_OK || count == 0) break;
      objects.insert(objects.end(), batch, batch + count);
    }
    m_pFuncList->C_FindObjectsFinal(g_hSession);
    std::vector<ossl::X509Ptr> certificates;
    std::vector<std::string> containerNames;
    for (const CK_OBJECT_HANDLE object : objects) {
      CK_ATTRIBUTE read[] = {{CKA_VALUE, nullptr, 0}, {CKA_CONTAINER_NAME, nullptr, 0}};
      m_pFuncList->C_GetAttributeValue(g_hSession, object, read, 2);
      std::string value(read[0].ulValueLen, '\0');
      std::string containerName(read[1].ulValueLen, '\0');
      read[0].pValue = value.data();
      read[1].pValue = containerName.data();
      m_pFuncList->C_GetAttributeValue(g_hSession, object, read, 2);
      const auto* der = reinterpret_cast<const unsigned char*>(value.data());
      certificates.emplace_back(d2i_X509(nullptr, &der, static_cast<long>(value.size())));
      containerNames.push_back(std::move(containerName));
    }
    if (certificates.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("certificates missing");
    benchmark::DoNotOptimize(certificates.data());
  }
}
BENCHMARK(BM_BareCryptokiRead)
    ->ArgName("certificates")
    ->Arg(1)
    ->Arg(10)
    ->Arg(kBoundCertificates)
    ->Unit(benchmark::kMillisecond);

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

  const std::string count = "certificates:" + std::to_string(kBoundCertificates);
  const auto layer = reporter.TimeOf("BM_ReadTokenCertificates/" + count);
  const auto bare = reporter.TimeOf("BM_BareCryptokiRead/" + count);
  if (!layer || !bare) {
    std::printf("read-cost check skipped: the token layer's and the bare loop's reads of %d certificates must run\n",
                kBoundCertificates);
    return reporter.failed() ? 1 : 0;
  }
  bench::Figure("load average %s", bench::LoadAverage().c_str());
  const bool holds = bench::CheckBound("read-cost check: P11ReadTokenCertificates / bare Cryptoki loop, " +
                                           std::to_string(kBoundCertificates) + " certificates",
                                       *layer / *bare, kReadCostBound);
  return holds && !reporter.failed() ? 0 : 1;
}
