/*
 * Builds the setting every update test shares. One loopback service serves the whole process, and
 * a test CA issues a publisher and a foreign code-signing certificate, made once on first use. The
 * environment points the program at the service's CA bundle, the publisher certificate and the
 * download base under the token folder. RecordingView turns each view call into a text event under
 * a mutex, so checks on other threads and the test can both use it. Event builds expected events
 * from language keys, and the Publish helpers place the version file, the updater and its
 * signature on the service.
 */
#include "tests/update/update_fixture.h"

#include "core/lang_text.h"
#include "platform/download.h"
#include "platform/temp_folder.h"
#include "testbed/pki/cms_signing.h"
#include "testbed/pki/test_pki.h"
#include "tests/support/condition_wait.h"

namespace updatetest {
namespace {

constexpr char kFolder[] = "download/tokenV1/";

struct SigningMaterial {
  testpki::TestCa ca{"ZEL Test Publisher CA"};
  ossl::PKey publisherKey = testpki::MakeRsaKey();
  ossl::PKey foreignKey = testpki::MakeRsaKey();
  ossl::X509Ptr publisher = Issue(publisherKey.get(), "ZEL Publisher", "20");
  // The foreign certificate has the publisher's name but another key and serial, so a signature
  // made with it must fail on the key, not on the name.
  ossl::X509Ptr foreign = Issue(foreignKey.get(), "ZEL Publisher", "21");  // same name, other key

  ossl::X509Ptr Issue(EVP_PKEY* key, const std::string& name, const char* serial) const {
    testpki::CertificateOptions options;
    options.serialHex = serial;
    options.codeSigning = true;
    return ca.Issue(key, {{"CN", name}}, options);
  }
};

const SigningMaterial& Signing() {
  static const SigningMaterial material;
  return material;
}

}  // namespace

void RecordingView::ShowMessage(const std::wstring& text, update::MessageIcon icon) {
  switch (icon) {
    case update::MessageIcon::kInformation:
      Add(L"info:" + text);
      break;
    case update::MessageIcon::kWarning:
      Add(L"warning:" + text);
      break;
    case update::MessageIcon::kError:
      Add(L"error:" + text);
      break;
  }
}

bool RecordingView::AskYesNo(const std::wstring& text) {
  Add(L"ask:" + text);
  // The question is recorded first; the answer is then read from m_answer under the lock.
  const std::lock_guard lock(m_mutex);
  return m_answer;
}

std::vector<std::wstring> RecordingView::events() const {
  const std::lock_guard lock(m_mutex);
  return m_events;
}

void RecordingView::Add(std::wstring event) {
  const std::lock_guard lock(m_mutex);
  m_events.push_back(std::move(event));
}

std::wstring Event(const std::wstring& prefix, const std::wstring& key) {
  const std::wstring text = LangText(key);
  // A missing language text would make an expected event of the bare prefix, so the expectation
  // fails here instead.
  EXPECT_FALSE(text.empty()) << "no language text for the key";
  return prefix + text;
}

UpdateTest::UpdateTest() {
  // The service is shared across tests, so each test starts by clearing its files and recorded
  // requests.
  m_service.Reset();
  const auto caBundle = m_environment.dir() / "ca.pem";
  testing_support::WriteFile(caBundle, m_service.caCertificatePem());
  m_environment.Set("CaBundlePath", caBundle.string());
  const auto publisher = m_environment.dir() / "publisher.cer";
  testing_support::WriteFile(publisher, testpki::ToPem(Signing().publisher.get()));
  m_environment.Set("PublisherCertificatePath", publisher.string());
  m_environment.Set("DownloadBaseUrl", base());
  m_environment.Set("ForceOnline", "1");
  m_environment.Set("DownloadConnectTimeoutSeconds", "5");
  m_environment.Set("DownloadTimeoutSeconds", "30");
}

std::string UpdateTest::base() const { return m_service.baseUrl() + kFolder; }

void UpdateTest::PublishVersion(const std::string& text) {
  // The version file's address holds "//", which the service takes as "/".
  m_service.SetFile(std::string(kFolder) + "VerIns.ini", {.content = text});
}

void UpdateTest::PublishUpdater(const std::string& bytes, const std::string& signature,
                                std::chrono::milliseconds chunkDelay) {
  testsvc::ServedFile updater{.content = bytes};
  // With a delay the updater is served in 1024-byte chunks, a pause between each; without one it
  // is served whole.
  if (chunkDelay.count() > 0) {
    updater.chunkBytes = 1024;
    updater.chunkDelay = chunkDelay;
  }
  // The size query's address holds "//" as well: it asks for the same file.
  m_service.SetFile(std::string(kFolder) + "zel_rar11_v1_mgr_update.exe", updater);
  // An empty signature publishes no .p7s file.
  if (!signature.empty())
    m_service.SetFile(std::string(kFolder) + "zel_rar11_v1_mgr_update.exe.p7s", {.content = signature});
}

void UpdateTest::PublishSignedUpdater(std::chrono::milliseconds chunkDelay) {
  PublishUpdater(MarkerProgram(), PublisherSignature(MarkerProgram()), chunkDelay);
}

void UpdateTest::PublishStalledUpdater() {
  // The longest timeout and a chunk delay longer than any run keep the transfer going until the
  // session is closed or the check is stopped.
  m_environment.Set("DownloadTimeoutSeconds", std::to_string(download::kLongestTimeoutSeconds));
  PublishSignedUpdater(testing_support::kLongerThanAnyRun);
}

std::vector<std::string> UpdateTest::RequestsFor(const std::string& fileName) const {
  std::vector<std::string> targets;
  for (const testsvc::RecordedRequest& request : m_service.requests()) {
    // Matching "/" plus the name keeps "zel_rar11_v1_mgr_update.exe" from counting requests for
    // "zel_rar11_v1_mgr_update.exe.p7s", while "//" addresses still match.
    if (request.target.ends_with("/" + fileName)) targets.push_back(request.target);
  }
  return targets;
}

testsvc::LoopbackService& UpdateTest::Service() {
  // Built once per process and kept for every test; the constructor's Reset clears what a previous
  // test left.
  static testsvc::LoopbackService service(testsvc::LoopbackService::Options{"http://update.test/"});
  return service;
}

const std::string& UpdateTest::MarkerProgram() {
  static const std::string bytes = testing_support::ReadFile(KW_MARKER_PROGRAM);
  return bytes;
}

std::string UpdateTest::PublisherSignature(const std::string& bytes) {
  return testpki::SignDetached(Signing().publisherKey.get(), Signing().publisher.get(), bytes);
}

std::string UpdateTest::ForeignSignature(const std::string& bytes) {
  return testpki::SignDetached(Signing().foreignKey.get(), Signing().foreign.get(), bytes);
}

std::string UpdateTest::PrivateFolder() const { return GetPrivateTempPath(); }

}  // namespace updatetest
