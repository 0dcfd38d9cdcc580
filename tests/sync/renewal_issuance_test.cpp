// The renewal runs of the prepared-renewal page and the compensation prompt, on a test-bed token
// against the loopback service: key, PKCS#10 request, sendCsr, then the issued certificates installed
// and reported.
#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include "core/base64.h"
#include "core/key_backup.h"
#include "core/lang_text.h"
#include "flows/issuers_meant.h"
#include "flows/renewal_issuance.h"
#include "platform/text_convert.h"
#include "tests/support/service_keys.h"
#include "tests/support/test_log.h"
#include "tests/sync/sync_fixture.h"

namespace synctest {
namespace {

// The password that UseServiceCertificate registers the client's key container with.
constexpr char kClientPassword[] = "client-password";

// The page's window as a run sees it: every call recorded in order, the holder's check answered from a
// queue (OK when it is empty).
class RecordingRenewalHost : public RenewalHost {
 public:
  struct Shown {
    std::string kind;  // "error", "information", "warning", "notice"
    std::wstring text;
    // Defaulted equality lets a whole sequence of shown messages be compared at once against a
    // Shown({...}) list.
    bool operator==(const Shown&) const = default;
  };

  void ShowError(const std::wstring& text) override { shown.push_back({"error", text}); }
  void ShowInformation(const std::wstring& text) override { shown.push_back({"information", text}); }
  void ShowWarning(const std::wstring& text) override { shown.push_back({"warning", text}); }
  void ShowNotice(const std::wstring& html) override { shown.push_back({"notice", html}); }
  void SessionLoggedOut() override { ++loggedOut; }
  // Each confirmation asked for is kept in checks. An empty queue accepts, so a test only queues
  // false to refuse: checkAnswers = {false} refuses the first issued certificate and accepts any
  // later one.
  bool ConfirmCertificate(const CertificateConfirmation& values) override {
    checks.push_back(values);
    if (checkAnswers.empty()) return true;
    const bool confirmed = checkAnswers.front();
    checkAnswers.pop_front();
    return confirmed;
  }
  // Installation is checked on the token itself, so nothing is recorded here.
  void CertificateInstalled() override {}
  // Only the last open or close is kept; tests expect false after a run, meaning the wait window
  // was closed again.
  void OpenWaitWindow() override { waitOpen = true; }
  void CloseWaitWindow() override { waitOpen = false; }

  std::vector<Shown> shown;
  std::vector<CertificateConfirmation> checks;
  std::deque<bool> checkAnswers;
  int loggedOut = 0;
  bool waitOpen = false;
};

ossl::PKey PublicKeyOfRequest(const std::wstring& csr) {
  // The request arrives as base64 DER. A request that does not parse gives an empty key, which
  // SameKey never matches.
  const ossl::X509ReqPtr request = testpki::RequestFromDer(Base64DecodeAny(csr));
  if (!request) return ossl::PKey();
  ossl::PKey key(X509_REQ_get_pubkey(request.get()));
  // A non-fatal check that the request is signed by the very key it carries, before that key is
  // returned for comparison.
  EXPECT_EQ(X509_REQ_verify(request.get(), key.get()), 1) << "the request's signature";
  return key;
}

// A null on either side counts as different keys.
bool SameKey(EVP_PKEY* a, EVP_PKEY* b) { return a && b && EVP_PKEY_eq(a, b) == 1; }

std::string RandomHashBase64() {
  unsigned char hash[32];
  // Fills 32 random bytes and encodes them in standard base64. Each fixture gets a new value as
  // the prepared hash that the old certificate must sign.
  RAND_bytes(hash, sizeof hash);
  return Base64EncodeStd(hash, sizeof hash);
}

// The text of one entry of a name.
std::string EntryOf(const X509_NAME* name, int nid) {
  // Only the first entry with this nid is read; a name without one gives an empty string.
  const int index = X509_NAME_get_index_by_NID(name, nid, -1);
  if (index < 0) return {};
  const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
  unsigned char* utf8 = nullptr;
  const int length = ASN1_STRING_to_UTF8(&utf8, data);
  // A negative length from a failed conversion gives empty text. The buffer is freed in both
  // cases.
  std::string text(reinterpret_cast<char*>(utf8), length > 0 ? length : 0);
  OPENSSL_free(utf8);
  return text;
}

class RenewalIssuanceTest : public SyncTest {
 protected:
  void SetUp() override {
    // Each test starts with a token holding container C1, whose certificate has serial 0a01 and CN
    // "KW Old".
    StartToken();
    old = AddCertifiedKeyPair("C1", "0a01", {{"CN", "KW Old"}});
    // Every sendCsr is answered by issuing certificates unless a test enqueues another answer for
    // it.
    service.SetDefault(ws::Operation::SendCsr, IssuingAnswer());
  }

  static testsvc::Answer IssuingAnswer() {
    testsvc::Answer answer = testsvc::Answer::Accepted();
    // The flag makes the accepted answer also carry issued certificates, which the runs then
    // check, install and report.
    answer.issueCertificates = true;
    return answer;
  }

  // The service's certificate (its key opens the backups here) and the client's key container.
  void UseServiceCertificate() {
    // Needed before any run that sends a key backup. Without it a backup run stops with an error,
    // as the "a backup without the service's certificate" case shows.
    const auto certificate = bed.ca().Issue(clientKey.get(), {{"CN", "service"}});
    testing_support::UseServiceKeys(environment, clientKey.get(), certificate.get(), kClientPassword);
  }

  PreparedRenewalInputs Prepared() const {
    // The quoted name must come back unchanged as the request's common name. Values the tests
    // check, such as request 71, profile 5 and session S-71, come from QueuedRenewal.
    return QueuedRenewal(service.endpoint(), Utf8ToWide(token.serial), L"Nguyen \"An\"", Utf8ToWide(preparedHash),
                         ThumbprintOf(old.certificate.get()), L"C1", true);
  }

  PreparedRenewalRun RunPrepared(const PreparedRenewalInputs& inputs) {
    // Runs in one test share host and kept, so a key kept after one run is offered to the next.
    // The lost-request test relies on this.
    return IssuePreparedRenewal(inputs, host, kept);
  }

  CompensationInputs Compensation(const std::string& pin) const {
    CompensationInputs inputs;
    inputs.endpoint = service.endpoint();
    // The PIN comes from each test, so the refusal cases can hand in a wrong one.
    inputs.pin = SecretText(Utf8ToWide(pin));
    inputs.thumbprint = ThumbprintOf(old.certificate.get());
    inputs.oldSerial = L"0a01";
    inputs.deleteOldCert = true;
    inputs.newKeyPair = true;
    // A new 1024-bit key for request 81, profile 6 and session S-81, replacing C1's certificate by
    // thumbprint and serial unless a test changes them.
    inputs.keySize = 1024;
    inputs.requestId = 81;
    inputs.profileId = 6;
    inputs.sessionId = L"S-81";
    return inputs;
  }

  std::vector<ws::CertificateRequest> Sent(ws::Operation operation) const {
    std::vector<ws::CertificateRequest> sent;
    for (const ws::TokenWsRequest& request : Received(operation)) {
      // Each message must carry exactly one certificate request. Two received messages flatten to
      // two entries, in arrival order.
      EXPECT_EQ(request.certificateRequests.size(), 1u);
      sent.insert(sent.end(), request.certificateRequests.begin(), request.certificateRequests.end());
    }
    return sent;
  }

  bool OnToken(const std::string& der) const {
    const auto certificates = CertificatesOnToken();
    // Compares whole DER encodings, so only the exact certificate matches.
    return std::find(certificates.begin(), certificates.end(), der) != certificates.end();
  }

  int KeyObjectsIn(const std::string& container) const {
    int count = 0;
    // Public and private objects are counted alike: a full key pair in the container counts 2, a
    // removed pair 0.
    for (const CK_OBJECT_CLASS keyClass : {CKO_PUBLIC_KEY, CKO_PRIVATE_KEY}) {
      for (const std::string& name : KeyContainersOnToken(keyClass)) count += name == container ? 1 : 0;
    }
    return count;
  }

  std::size_t KeyObjectCount() const {
    // Compared before and after a run, this shows no key left behind (equal) or one new pair kept
    // (plus 2).
    return KeyContainersOnToken(CKO_PUBLIC_KEY).size() + KeyContainersOnToken(CKO_PRIVATE_KEY).size();
  }

  std::vector<RecordingRenewalHost::Shown> Shown(std::initializer_list<RecordingRenewalHost::Shown> shown) {
    return shown;
  }

  tokenbed::KeyPairOnToken old;
  // Initialised per test instance, so no two tests share a prepared hash.
  std::string preparedHash = RandomHashBase64();
  ossl::PKey clientKey = testpki::MakeRsaKey(2048);
  RecordingRenewalHost host;
  // Holds a request key kept after a sending whose outcome is unknown. An empty kept means nothing
  // is carried to a later run.
  KeptRequestKey kept;
};

// --- The prepared renewal ------------------------------------------------------------------------

TEST_F(RenewalIssuanceTest, APreparedRenewalOnANewKeyIsRequestedInstalledReportedAndReplacesTheOld) {
  const PreparedRenewalRun run = RunPrepared(Prepared());

  EXPECT_EQ(run.end, RenewalRunEnd::Done);
  EXPECT_FALSE(host.waitOpen);

  // The request: for a new key, with the prepared values.
  const ossl::PKey requested = PublicKeyOfRequest(run.csr);
  ASSERT_TRUE(requested);
  // A new key: the requested public key must differ from the old certificate's.
  EXPECT_FALSE(SameKey(requested.get(), X509_get0_pubkey(old.certificate.get())));
  const ossl::X509ReqPtr request = testpki::RequestFromDer(Base64DecodeAny(run.csr));
  const X509_NAME* subject = X509_REQ_get_subject_name(request.get());
  EXPECT_EQ(EntryOf(subject, NID_commonName), "Nguyen \"An\"");
  // The old certificate's subject has only a CN, so these entries come from the prepared values.
  EXPECT_EQ(EntryOf(subject, NID_userId), "CMND:012345");
  EXPECT_EQ(EntryOf(subject, NID_stateOrProvinceName), "HN");
  EXPECT_EQ(EntryOf(subject, NID_countryName), "VN");
  EXPECT_EQ(run.requestInfo.telephoneNumber, L"0903");
  EXPECT_EQ(run.requestInfo.personId, L"012345");

  const auto sent = Sent(ws::Operation::SendCsr);
  ASSERT_EQ(sent.size(), 1u);
  const ws::CertificateRequest& csr = sent[0];
  ASSERT_TRUE(csr.signature);
  // Verified with the old certificate, proving the old key signed the prepared hash before the
  // request went out.
  EXPECT_TRUE(testsvc::VerifyHashSignature(testpki::ToDer(old.certificate.get()), preparedHash, *csr.signature))
      << "the prepared hash is signed by the certificate being replaced";
  EXPECT_EQ(csr.subjectDn, run.serviceSubject);
  EXPECT_EQ(csr.csr, run.csr);
  // Without a backup, neither a private key nor an encryption key is sent, and encryptionId stays
  // 0.
  EXPECT_FALSE(csr.pkcs8PrivateKey || csr.encryptionKey);
  EXPECT_EQ(csr.encryptionId, 0);
  EXPECT_EQ(csr.certType, L"PERSONAL");
  // Sent upper-case, although the certificate was made with serial "0a01".
  EXPECT_EQ(csr.oldSerialNumber, L"0A01");
  EXPECT_EQ(csr.requestId, 71);
  EXPECT_EQ(csr.certificationProfileId, 5);
  EXPECT_EQ(csr.type, L"RENEWAL");
  EXPECT_EQ(csr.sessionId, L"S-71");
  EXPECT_FALSE(csr.emailContract || csr.phoneContract || csr.thumbprint || csr.signatureAgreement);

  // The holder's check, the install and the report with both documents signed by the new certificate.
  const testsvc::IssuedCertificate issued = service.certificates().issued().at(0);
  ASSERT_EQ(host.checks.size(), 1u);
  EXPECT_EQ(host.checks[0].requestType, RENEWAL);
  EXPECT_EQ(host.checks[0].customerType, L"PERSONAL");
  const auto reported = Sent(ws::Operation::SetStatusInfo);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].requestId, 71);
  ASSERT_TRUE(reported[0].signature && reported[0].signatureAgreement);
  EXPECT_TRUE(testsvc::VerifyHashSignature(issued.der, issued.hashList, *reported[0].signature));
  EXPECT_TRUE(testsvc::VerifyHashSignature(issued.der, issued.hashListAgreement, *reported[0].signatureAgreement));
  // The log must show exactly one line saying the report was signed by the new certificate.
  EXPECT_EQ(testing_support::CountInLog("signByNewCert is TRUE"), 1);

  // Only the new certificate remains; the old one is gone along with both key objects in C1.
  EXPECT_EQ(CertificatesOnToken(), (std::vector<std::string>{issued.der}));
  EXPECT_EQ(KeyObjectsIn("C1"), 0);
  // One information message per installed certificate.
  EXPECT_EQ(host.shown, Shown({{"information", LangText(L"58=")}}));
}

TEST_F(RenewalIssuanceTest, AMissingPreparedHashIsLoggedAndSendsNoSignature) {
  PreparedRenewalInputs inputs = Prepared();
  // With nothing to sign, the run logs that once and the request goes out unsigned instead of
  // stopping.
  inputs.hashList.clear();
  RunPrepared(inputs);
  EXPECT_EQ(testing_support::CountInLog("hashList {DDK} is NULL"), 1);
  EXPECT_FALSE(Sent(ws::Operation::SendCsr).at(0).signature);
}

TEST_F(RenewalIssuanceTest, TheKeyOptionsDecideTheKeyAndItsBackup) {
  UseServiceCertificate();
  struct Case {
    const char* name;
    bool newKeyPair;
    bool backupKey;
  };
  for (const Case& c : {Case{"new key with backup", true, true}, Case{"new key", true, false},
                        Case{"backup asked for the old key", false, true}}) {
    SCOPED_TRACE(c.name);
    // Resetting the service makes Sent and issued() see only this case's traffic.
    service.Reset();
    service.SetDefault(ws::Operation::SendCsr, IssuingAnswer());
    // Each case renews a fresh certificate in container R with serial 0b01, instead of C1.
    const auto renewed = AddCertifiedKeyPair("R", "0b01", {{"CN", "KW Renewed"}});
    PreparedRenewalInputs inputs = Prepared();
    inputs.newKeyPair = c.newKeyPair;
    inputs.backupKey = c.backupKey;
    inputs.oldThumbprint = ThumbprintOf(renewed.certificate.get());
    inputs.oldSerial = L"0b01";
    inputs.oldContainer = L"R";

    const PreparedRenewalRun run = RunPrepared(inputs);

    ASSERT_EQ(run.end, RenewalRunEnd::Done);
    const ossl::PKey requested = PublicKeyOfRequest(run.csr);
    const ws::CertificateRequest sent = Sent(ws::Operation::SendCsr).at(0);
    // A backup goes out only with a new key: asking for a backup of the old key sends none, so
    // that case expects encryptionId 0.
    const bool backupSent = c.newKeyPair && c.backupKey;
    // A backup is sent with encryptionId 3 and an empty encryption key text.
    EXPECT_EQ(sent.encryptionId, backupSent ? 3 : 0);
    EXPECT_EQ(sent.encryptionKey, backupSent ? ws::OptionalText(L"") : std::nullopt);
    ASSERT_EQ(sent.pkcs8PrivateKey.has_value(), backupSent);
    if (backupSent) {
      // The backup is decrypted with the service key set up above, then base64-decoded to PKCS#8
      // DER and parsed, so it can be compared with the requested key.
      const std::string pkcs8 = Base64DecodeAny(RsaDecryptWithEmbeddedKey(*sent.pkcs8PrivateKey));
      const unsigned char* p = reinterpret_cast<const unsigned char*>(pkcs8.data());
      const ossl::PKey backedUp(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(pkcs8.size())));
      EXPECT_TRUE(SameKey(backedUp.get(), requested.get())) << "the backup is the requested key";
      // Not even the first 48 base64 characters of the key may appear in today's log.
      EXPECT_EQ(testing_support::TodayLogText().find(Base64EncodeStd(pkcs8).substr(0, 48)), std::string::npos)
          << "the key is never logged";
    }
    // The old key is reused exactly when newKeyPair is false.
    EXPECT_EQ(SameKey(requested.get(), X509_get0_pubkey(renewed.certificate.get())), !c.newKeyPair);
    // The renewed certificate goes; with its key when the new certificate has a key of its own.
    EXPECT_FALSE(OnToken(testpki::ToDer(renewed.certificate.get())));
    // R keeps both key objects when the new certificate uses its key; with a new key they go,
    // giving 0.
    EXPECT_EQ(KeyObjectsIn("R"), c.newKeyPair ? 0 : 2);
    EXPECT_TRUE(OnToken(service.certificates().issued().at(0).der));
  }
}

// The holder's refusal of the issued certificate leaves its key for the certificate the service holds.
TEST_F(RenewalIssuanceTest, TheHoldersRefusalInstallsNothingAndStillEndsThePage) {
  // The first holder's check is refused.
  host.checkAnswers = {false};
  const std::size_t keysBefore = KeyObjectCount();

  const PreparedRenewalRun run = RunPrepared(Prepared());

  EXPECT_EQ(run.end, RenewalRunEnd::Done);
  EXPECT_EQ(CertificatesOnToken(), (std::vector<std::string>{testpki::ToDer(old.certificate.get())}));
  // Plus 2: the key pair made for the request stays without a certificate, for the certificate the
  // service now holds.
  EXPECT_EQ(KeyObjectCount(), keysBefore + 2);
  // A refused certificate is neither reported nor announced.
  EXPECT_TRUE(Sent(ws::Operation::SetStatusInfo).empty());
  EXPECT_TRUE(host.shown.empty());
}

TEST_F(RenewalIssuanceTest, EveryReturnedRecordIsCheckedInstalledAndReportedBeforeThePageEnds) {
  // A 1024-bit key pair in C9 with no certificate, for which the service issues one under request
  // 71.
  const auto other = bed.AddKeyPair(token, {.containerName = "C9", .keyBits = 1024, .withCertificate = false});
  ws::TokenWsResponse answer;
  ws::CertificateRequest empty;
  // Two records in one answer: a certificate issued for C9's key and an empty record.
  answer.certificateRequests = {
      testsvc::CertificateDesk::ToAnswer(service.certificates().IssueForKey(other.key.get(), {{"CN", "KW 9"}}, 71)),
      empty};
  testsvc::Answer twoRecords = testsvc::Answer::Accepted(answer);
  twoRecords.issueCertificates = true;
  // Queued for this run's sendCsr, ahead of the default answer from SetUp.
  service.Enqueue(ws::Operation::SendCsr, twoRecords);

  const PreparedRenewalRun run = RunPrepared(Prepared());

  EXPECT_EQ(run.end, RenewalRunEnd::Done);
  EXPECT_EQ(host.checks.size(), 2u);
  // Each record gets its own check and its own report before the page ends.
  EXPECT_EQ(Sent(ws::Operation::SetStatusInfo).size(), 2u);
  EXPECT_EQ(CertificatesOnToken().size(), 2u);
  EXPECT_EQ(host.shown, Shown({{"information", LangText(L"58=")}, {"information", LangText(L"58=")}}));
}

TEST_F(RenewalIssuanceTest, RunsThatStopBeforeTheRequestLeaveNoKeyAndSendNothing) {
  struct Case {
    const char* name;
    std::function<void(PreparedRenewalInputs&)> prepare;
    std::wstring message;
  };
  const Case cases[] = {
      {"a required value missing", [](PreparedRenewalInputs& inputs) { inputs.values[9].clear(); }, LangText(L"241=")},
      {"the token cannot make the key pair",
       [this](PreparedRenewalInputs&) {
         bed.InjectFailure({.call = "C_GenerateKeyPair", .code = CKR_DEVICE_ERROR, .times = 0});
       },
       LangText(L"184=")},
      {"a backup without the service's certificate",
       [](PreparedRenewalInputs& inputs) { inputs.backupKey = true; }, LangText(L"184=")},
      {"no key of the old certificate", [](PreparedRenewalInputs& inputs) {
         inputs.newKeyPair = false;
         // Reusing the old key with no container named leaves no key to sign with.
         inputs.oldContainer.clear();
       },
       LangText(L"184=")},
      // The token's first C_SignInit and C_Sign calls sign the prepared hash (one and two), the next the
      // request; a call that takes effect before it fails leaves the signing started or done.
      {"the token refuses the request's signature at the length",
       [this](PreparedRenewalInputs&) { bed.InjectFailure({.call = "C_Sign", .code = CKR_DEVICE_ERROR, .after = 2}); },
       LangText(L"184=")},
      {"the token refuses the request's signature itself",
       [this](PreparedRenewalInputs&) { bed.InjectFailure({.call = "C_Sign", .code = CKR_DEVICE_ERROR, .after = 3}); },
       LangText(L"184=")},
      {"the token starts the request's signature, then fails",
       [this](PreparedRenewalInputs&) {
         bed.InjectFailure({.call = "C_SignInit", .code = CKR_DEVICE_ERROR, .after = 1, .perform = true});
       },
       LangText(L"184=")},
      {"the token gives the request's signature length, then fails",
       [this](PreparedRenewalInputs&) {
         bed.InjectFailure({.call = "C_Sign", .code = CKR_DEVICE_ERROR, .after = 2, .perform = true});
       },
       LangText(L"184=")},
      {"the token signs the request, then fails",
       [this](PreparedRenewalInputs&) {
         bed.InjectFailure({.call = "C_Sign", .code = CKR_DEVICE_ERROR, .after = 3, .perform = true});
       },
       LangText(L"184=")},
  };
  // Taken once before all cases, so each case must leave the key count where the first case found
  // it.
  const std::size_t keysBefore = KeyObjectCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.shown.clear();
    PreparedRenewalInputs inputs = Prepared();
    c.prepare(inputs);

    const PreparedRenewalRun run = RunPrepared(inputs);
    // Cleared right after each run, so an injected failure cannot carry into the next case.
    bed.ClearFailures();

    EXPECT_EQ(run.end, RenewalRunEnd::StayOpen);
    EXPECT_EQ(host.shown, Shown({{"error", c.message}}));
    EXPECT_FALSE(host.waitOpen);
    EXPECT_EQ(KeyObjectCount(), keysBefore);
    // A run that stops before sending keeps no key for a later run.
    EXPECT_TRUE(kept.empty());
  }
  // Checked once at the end: no case sent a request.
  EXPECT_TRUE(Sent(ws::Operation::SendCsr).empty());
}

// A run given the old serial beside an old thumbprint that is on no certificate of the token (no page
// opens for one; a run handed it anyway names nothing): the certificate it names is gone. Nothing signs
// the prepared hash and nothing is removed after the installation, also where a certificate of the
// service's CA carries the serial sent beside it.
TEST_F(RenewalIssuanceTest, AStaleOldThumbprintSignsNothingAndRemovesNothing) {
  PreparedRenewalInputs inputs = Prepared();
  // A thumbprint matching no certificate on the token.
  inputs.oldThumbprint = L"00112233445566778899AABBCCDDEEFF00112233";
  // The old certificate's issuer counts as a service CA, so serial 0a01 sent beside the thumbprint
  // would match by serial alone; the run must still not fall back to it.
  inputs.serviceCas = IssuersMeant::IssuerOf(old.certificate.get());

  EXPECT_EQ(RunPrepared(inputs).end, RenewalRunEnd::Done);

  const auto sent = Sent(ws::Operation::SendCsr);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].signature) << "a certificate the thumbprint does not name signed the prepared hash";
  const auto issued = service.certificates().issued();
  ASSERT_EQ(issued.size(), 1u);
  // The old certificate stays beside the new one, and C1 keeps both key objects.
  EXPECT_EQ(CertificatesOnToken(), (std::vector<std::string>{testpki::ToDer(old.certificate.get()), issued[0].der}));
  EXPECT_EQ(KeyObjectsIn("C1"), 2);
  // This one run logs the line twice.
  EXPECT_EQ(LogCount("Thumbprint 00112233445566778899AABBCCDDEEFF00112233 is on no certificate of the token: none is "
                     "taken"),
            2);
}

// A prepared hash that the token refuses to sign is not signed, and the renewal goes on without its
// signature, at any of the signature's calls, also one that took effect before it failed; the token's
// session is left fit for the request's own signature.
TEST_F(RenewalIssuanceTest, APreparedHashTheTokenRefusesToSignGoesOutWithoutItsSignature) {
  struct Case {
    const char* name;
    tokenbed::InjectedFailure failure;
    const char* container;
    const char* serialHex;
  };
  // Each case uses its own container and serial. Without .after the failure hits the first
  // C_SignInit or C_Sign of the run, which belongs to the prepared hash's signature; .after = 1
  // hits the second C_Sign.
  const Case cases[] = {
      {"the length", {.call = "C_Sign", .code = CKR_DEVICE_ERROR}, "R1", "0b01"},
      {"the signature itself", {.call = "C_Sign", .code = CKR_DEVICE_ERROR, .after = 1}, "R2", "0b02"},
      {"the start, made", {.call = "C_SignInit", .code = CKR_DEVICE_ERROR, .perform = true}, "R3", "0b03"},
      {"the length, given", {.call = "C_Sign", .code = CKR_DEVICE_ERROR, .perform = true}, "R4", "0b04"},
      {"the signature itself, made", {.call = "C_Sign", .code = CKR_DEVICE_ERROR, .after = 1, .perform = true}, "R5",
       "0b05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.Reset();
    service.SetDefault(ws::Operation::SendCsr, IssuingAnswer());
    host.shown.clear();
    const auto renewed = AddCertifiedKeyPair(c.container, c.serialHex, {{"CN", "KW Renewed"}});
    PreparedRenewalInputs inputs = Prepared();
    inputs.oldThumbprint = ThumbprintOf(renewed.certificate.get());
    inputs.oldSerial = Utf8ToWide(c.serialHex);
    inputs.oldContainer = Utf8ToWide(c.container);
    // Injected after the key pair is added, so only the run's own calls are counted.
    bed.InjectFailure(c.failure);

    const PreparedRenewalRun run = RunPrepared(inputs);
    bed.ClearFailures();

    EXPECT_EQ(run.end, RenewalRunEnd::Done);
    const auto sent = Sent(ws::Operation::SendCsr);
    ASSERT_EQ(sent.size(), 1u);
    // Despite the failed signature, the request is sent unsigned, the new certificate installed
    // and the renewed one removed.
    EXPECT_FALSE(sent[0].signature);
    EXPECT_TRUE(OnToken(service.certificates().issued().at(0).der));
    EXPECT_FALSE(OnToken(testpki::ToDer(renewed.certificate.get())));
    EXPECT_EQ(host.shown, Shown({{"information", LangText(L"58=")}}));
  }
}

// A request lost in transport may still be issued: its key stays and the next Confirm uses it again.
// A refusal of that retry does not end the first sending's chance of a certificate: the key stays.
TEST_F(RenewalIssuanceTest, ALostRequestKeepsItsKeyForTheNextRunAndARefusedRetryKeepsItToo) {
  // The first sendCsr gets no answer, so the run cannot know whether the service will issue.
  service.Enqueue(ws::Operation::SendCsr, testsvc::Answer::Drop());
  const std::size_t keysBefore = KeyObjectCount();

  const PreparedRenewalRun lost = RunPrepared(Prepared());
  EXPECT_EQ(lost.end, RenewalRunEnd::StayOpen);
  EXPECT_EQ(host.shown, Shown({{"warning", LangText(L"279=")}}));
  // Plus 2: the new key pair stays, and kept remembers it.
  EXPECT_EQ(KeyObjectCount(), keysBefore + 2);
  EXPECT_FALSE(kept.empty());

  // The retry is refused with code 7 and this text, which is shown as it stands.
  service.Enqueue(ws::Operation::SendCsr, testsvc::Answer::Refused(7, L"Closed at the service"));
  host.shown.clear();
  const PreparedRenewalRun refused = RunPrepared(Prepared());
  EXPECT_EQ(refused.end, RenewalRunEnd::CloseRefused);
  // The second run signs its request with the key kept from the first, instead of making a new
  // one.
  EXPECT_TRUE(SameKey(PublicKeyOfRequest(refused.csr).get(), PublicKeyOfRequest(lost.csr).get()))
      << "the lost request's key is used again";
  EXPECT_EQ(host.shown, Shown({{"error", L"Closed at the service"}}));
  // The refusal does not discard the kept key; the old certificate stays as the only certificate.
  EXPECT_EQ(KeyObjectCount(), keysBefore + 2);
  EXPECT_FALSE(kept.empty());
  EXPECT_EQ(CertificatesOnToken(), (std::vector<std::string>{testpki::ToDer(old.certificate.get())}));
}

// A key pair without certificate may be waiting for a certificate the service delivers later, or
// belong to another program: no run touches it.
TEST_F(RenewalIssuanceTest, AKeyWaitingForItsCertificateSurvivesALaterRun) {
  bed.AddKeyPair(token, {.containerName = "waiting", .keyBits = 1024, .withCertificate = false});
  // Ends Done, yet the key pair in "waiting" keeps both its objects.
  EXPECT_EQ(RunPrepared(Prepared()).end, RenewalRunEnd::Done);
  EXPECT_EQ(KeyObjectsIn("waiting"), 2);
}

TEST_F(RenewalIssuanceTest, AReportLostInTransportKeepsTheNewCertificateAndTheOld) {
  // Only the report is dropped; the certificate has already been installed.
  service.Enqueue(ws::Operation::SetStatusInfo, testsvc::Answer::Drop());

  EXPECT_EQ(RunPrepared(Prepared()).end, RenewalRunEnd::Done);

  const auto issued = service.certificates().issued();
  ASSERT_EQ(issued.size(), 1u);
  // With the report lost, the old certificate and its C1 keys stay beside the new one, and an
  // error is shown.
  EXPECT_EQ(CertificatesOnToken(), (std::vector<std::string>{testpki::ToDer(old.certificate.get()), issued[0].der}));
  EXPECT_EQ(KeyObjectsIn("C1"), 2);
  EXPECT_EQ(host.shown, Shown({{"error", LangText(L"305=")}}));
}

// --- The compensation renewal --------------------------------------------------------------------

// By serial alone the certificate renewed is the one of the service's CAs with it; another issuer's
// certificate with the same serial stays, with its keys.
TEST_F(RenewalIssuanceTest, ACompensationRenewsTheCertificateWithItsOwnSubject) {
  const testpki::TestCa otherCa("KW Other CA", 1024);
  struct Case {
    const char* name;
    std::string container;
    std::string serialHex;
    bool byThumbprint;
    std::wstring serialSent;
    bool namesake;  // another issuer's certificate with the serial
  };
  // Serials sent as 0d03 and 0D03 both name the certificate made with 0d03.
  for (const Case& c : {Case{"by thumbprint", "D1", "0d01", true, L"0d01", false},
                        Case{"by serial, lower case", "D2", "0d02", false, L"0d02", false},
                        Case{"by serial, upper case", "D3", "0d03", false, L"0D03", false},
                        Case{"by serial, beside another issuer's", "D4", "0d04", false, L"0d04", true}}) {
    SCOPED_TRACE(c.name);
    service.Reset();
    service.SetDefault(ws::Operation::SendCsr, IssuingAnswer());
    const auto renewed = AddCertifiedKeyPair(
        c.container, c.serialHex, {{"CN", "KW Staff"}, {"UID", "CMND:0123"}, {"UID", "MDV:77"}, {"O", "Co, Ltd"}});
    const auto namesake =
        c.namesake ? AddCertifiedKeyPair("N" + c.container, c.serialHex, {{"CN", "KW Namesake"}}, &otherCa)
                   : tokenbed::KeyPairOnToken{};
    CompensationInputs inputs = Compensation(token.userPin);
    inputs.thumbprint = c.byThumbprint ? ThumbprintOf(renewed.certificate.get()) : L"";
    inputs.oldSerial = c.serialSent;
    // The service's CA is known here, so a lookup by serial can choose between issuers.
    inputs.serviceCas = IssuersMeant::IssuerOf(service.ca().certificate());

    const CompensationRun run = IssueCompensationRenewal(inputs, host, kept);

    ASSERT_EQ(run.end, RenewalRunEnd::Done);
    EXPECT_EQ(run.tokenSerial, Utf8ToWide(token.serial));
    // For this subject, the run reports customer type STAFF and person id 0123.
    EXPECT_EQ(run.customerType, L"STAFF");
    EXPECT_EQ(run.requestInfo.personId, L"0123");
    const ossl::X509ReqPtr request = testpki::RequestFromDer(Base64DecodeAny(run.csr));
    ASSERT_TRUE(request);
    EXPECT_EQ(X509_NAME_cmp(X509_REQ_get_subject_name(request.get()), X509_get_subject_name(renewed.certificate.get())),
              0);
    const ws::CertificateRequest sent = Sent(ws::Operation::SendCsr).at(0);
    EXPECT_EQ(sent.type, L"COMPENSATION");
    EXPECT_EQ(sent.certType, L"STAFF");
    EXPECT_EQ(sent.requestId, 81);
    // The serial goes out exactly as given, so L"0D03" is sent upper-case and L"0d02" lower-case.
    EXPECT_EQ(sent.oldSerialNumber, c.serialSent);
    EXPECT_EQ(sent.encryptionId, 0);
    // A compensation sends no hash signature and no key backup, and its report is unsigned.
    EXPECT_FALSE(sent.signature || sent.pkcs8PrivateKey);
    const auto reported = Sent(ws::Operation::SetStatusInfo);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].requestId, 81);
    EXPECT_FALSE(reported[0].signature || reported[0].signatureAgreement);
    EXPECT_FALSE(OnToken(testpki::ToDer(renewed.certificate.get())));
    // C1's certificate, which was not named, stays.
    EXPECT_TRUE(OnToken(testpki::ToDer(old.certificate.get())));
    EXPECT_TRUE(OnToken(service.certificates().issued().at(0).der));
    if (c.namesake) {
      EXPECT_TRUE(OnToken(testpki::ToDer(namesake.certificate.get())));
      // The namesake keeps its certificate and both key objects.
      EXPECT_EQ(bed.KeyObjectsOf(token, namesake), 2);
    }
  }
  // No case asks the holder to check the certificate.
  EXPECT_TRUE(host.checks.empty());
  // The user PIN must not appear anywhere in today's log.
  EXPECT_EQ(testing_support::TodayLogText().find(token.userPin), std::string::npos) << "the PIN is never logged";
}

TEST_F(RenewalIssuanceTest, ACompensationStopsAtAPinTheTokenRefuses) {
  struct Case {
    const char* name;
    std::string pin;
    std::function<void()> prepare;
    RecordingRenewalHost::Shown shown;
    bool loggedOut;
  };
  // Eight zeros, used as the PIN the token does not accept.
  const std::string wrong = "00000000";
  const Case cases[] = {
      {"too short", "123", [] {}, {"warning", L""}, false},
      {"wrong", wrong, [] {}, {"error", LangText(L"54=") + L"9"}, true},
      {"locked",
       wrong,
       [this] { bed.SetPinTries(token.serial, {.user = {10, 1}, .so = {10, 10}}); },
       {"notice", LangText(L"53=")},
       true},
      {"tries unknown",
       wrong,
       [this] {
         bed.SetPinTries(token.serial, {.user = {10, 10}, .so = {10, 10}});
         // With the tries query failing, the message carries no count.
         bed.InjectFailure({.call = "EP_GetPinInfo", .code = CKR_DEVICE_ERROR, .times = 0});
       },
       {"error", LangText(L"54=")},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.shown.clear();
    // Reset per case, since the host is shared across cases.
    host.loggedOut = 0;
    c.prepare();

    const CompensationRun run = IssueCompensationRenewal(Compensation(c.pin), host, kept);
    bed.ClearFailures();

    EXPECT_EQ(run.end, RenewalRunEnd::StayOpen);
    ASSERT_EQ(host.shown.size(), 1u);
    if (c.shown.kind == "warning") {
      EXPECT_EQ(host.shown[0].kind, "warning");
    } else {
      EXPECT_EQ(host.shown[0], c.shown);
    }
    // Every case logs the session out except the PIN that is too short.
    EXPECT_EQ(host.loggedOut > 0, c.loggedOut);
  }
  // No case reaches the request.
  EXPECT_TRUE(Sent(ws::Operation::SendCsr).empty());
}

// A request the token fails to sign is not sent, and its new key goes with it, also where the failing
// call took effect first: the session is left fit to find and remove the key.
TEST_F(RenewalIssuanceTest, ACompensationWhoseRequestTheTokenFailsToSignLeavesNoKey) {
  const std::size_t keysBefore = KeyObjectCount();
  // Runs each request-signature failure from the fixture's list against the same token.
  for (const tokenbed::InjectedFailure& failure : RequestSignatureFailures()) {
    SCOPED_TRACE(FailureName(failure));
    host.shown.clear();
    bed.InjectFailure(failure);

    const CompensationRun run = IssueCompensationRenewal(Compensation(token.userPin), host, kept);
    bed.ClearFailures();

    EXPECT_EQ(run.end, RenewalRunEnd::StayOpen);
    EXPECT_EQ(host.shown, Shown({{"error", LangText(L"184=")}}));
    // The new key is removed again, so the count matches the start of every case.
    EXPECT_EQ(KeyObjectCount(), keysBefore);
    EXPECT_TRUE(kept.empty());
  }
  EXPECT_TRUE(Sent(ws::Operation::SendCsr).empty());
  // The old certificate stays after every failed case.
  EXPECT_TRUE(OnToken(testpki::ToDer(old.certificate.get())));
}

// Named by serial alone, the certificate to renew is the one of the service's CAs with that serial: a
// serial that only another issuer's certificate has names none (a CA of another authority with the
// service CA's common name is another issuer), nor does any serial while the service's CAs are not known,
// not even one that a single certificate has: no key is used on a guess. A thumbprint that no certificate
// has names none either, whatever certificate carries the serial sent beside it.
TEST_F(RenewalIssuanceTest, ACompensationRefusedOrForNoCertificateLeavesThePromptOpen) {
  const testpki::TestCa otherCa("KW Other CA", 1024);
  // Same common name as the service CA, but a different country and organisation, so it is a
  // different issuer.
  const testpki::TestCa namesakeCa({{"C", "XX"}, {"O", "Other"}, {"CN", WideToUtf8(kServiceCaName)}}, 1024);
  // Shares serial 0a01 with the old certificate, but is issued by another CA.
  const auto namesake = AddCertifiedKeyPair("C2", "0a01", {{"CN", "KW Other"}}, &otherCa);
  const auto stranger = AddCertifiedKeyPair("C3", "0b0b", {{"CN", "KW Stranger"}}, &otherCa);
  const auto namesakeCas = AddCertifiedKeyPair("C4", "0c0c", {{"CN", "KW Namesake"}}, &namesakeCa);
  struct Case {
    const char* name;
    std::wstring thumbprint;
    std::wstring serial;
    bool serviceCaKnown;
  };
  const Case cases[] = {
      {"a serial on no certificate", L"", L"ffff", false},
      {"the service's CAs not known", L"", L"0a01", false},
      {"another issuer's serial", L"", L"0b0b", true},
      {"another issuer's serial, the service's CAs not known", L"", L"0b0b", false},
      {"a namesake CA's serial", L"", L"0c0c", true},
      {"a stale thumbprint beside the serial of the service's certificate", L"00112233445566778899AABBCCDDEEFF00112233",
       L"0a01", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompensationInputs named = Compensation(token.userPin);
    named.thumbprint = c.thumbprint;
    named.oldSerial = c.serial;
    // The service's CAs are given only when the case says they are known.
    if (c.serviceCaKnown) named.serviceCas = IssuersMeant::IssuerOf(service.ca().certificate());
    EXPECT_EQ(IssueCompensationRenewal(named, host, kept).end, RenewalRunEnd::StayOpen);
    // None of these cases shows a message; the prompt simply stays open.
    EXPECT_TRUE(host.shown.empty());
  }
  // Six cases, six log lines saying the certificate to renew is not on the token.
  EXPECT_EQ(LogCount("The certificate to renew is not on the token"), 6);
  EXPECT_TRUE(OnToken(testpki::ToDer(stranger.certificate.get())));
  EXPECT_TRUE(OnToken(testpki::ToDer(namesakeCas.certificate.get())));
  EXPECT_TRUE(Sent(ws::Operation::SendCsr).empty());
  // Nothing named in these cases is removed.
  EXPECT_TRUE(OnToken(testpki::ToDer(old.certificate.get())) && OnToken(testpki::ToDer(namesake.certificate.get())));

  const std::size_t keysBefore = KeyObjectCount();
  // With the default inputs, the service refuses the request with code 3 and the text "Not now",
  // which is shown as it stands.
  service.Enqueue(ws::Operation::SendCsr, testsvc::Answer::Refused(3, L"Not now"));
  EXPECT_EQ(IssueCompensationRenewal(Compensation(token.userPin), host, kept).end, RenewalRunEnd::StayOpen);
  EXPECT_EQ(host.shown, Shown({{"error", L"Not now"}}));
  // A refused compensation leaves no new key on the token.
  EXPECT_EQ(KeyObjectCount(), keysBefore);
  EXPECT_FALSE(host.waitOpen);
}

TEST_F(RenewalIssuanceTest, ACompensationReportLostInTransportShowsItsFailure) {
  // The report is dropped after installation: the run still ends Done and shows the report
  // failure.
  service.Enqueue(ws::Operation::SetStatusInfo, testsvc::Answer::Drop());
  EXPECT_EQ(IssueCompensationRenewal(Compensation(token.userPin), host, kept).end, RenewalRunEnd::Done);
  EXPECT_EQ(host.shown, Shown({{"error", LangText(L"305=")}}));
  const auto issued = service.certificates().issued();
  ASSERT_EQ(issued.size(), 1u);
  // The old certificate stays beside the new one.
  EXPECT_EQ(CertificatesOnToken(), (std::vector<std::string>{testpki::ToDer(old.certificate.get()), issued[0].der}));
}

}  // namespace
}  // namespace synctest
