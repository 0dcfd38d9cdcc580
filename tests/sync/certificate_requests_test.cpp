// The queued certificate requests: re-signing, delivered certificates, prepared pages and revocation.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/lang_text.h"
#include "platform/install_settings.h"
#include "platform/text_convert.h"
#include "tests/support/test_settings.h"
#include "tests/sync/sync_fixture.h"
#include "token/p11_objects.h"

namespace synctest {
namespace {

using Kinds = std::vector<std::string>;

ws::TokenWsResponse Requests(std::vector<ws::CertificateRequest> requests,
                             std::vector<ws::TokenBehavior> behaviors = {}) {
  ws::TokenWsResponse answer;
  answer.certificateRequests = std::move(requests);
  answer.tokenBehaviors = std::move(behaviors);
  return answer;
}

class CertificateRequestsTest : public SyncTest {
 protected:
  void SetUp() override { StartToken(); }

  // A table's next case: a fresh token, the service as it started, and nothing shown to the holder yet.
  void StartCaseAfresh() {
    StartFreshToken();
    service.Reset();
    ui = RecordingUi();
  }

  // A key pair in the container, certified by the service's own CA (so that it checks the signatures).
  testsvc::IssuedCertificate ServiceCertifiedKey(const std::string& containerName, int requestId) {
    const auto keyPair = bed.AddKeyPair(token, {.containerName = containerName, .withCertificate = false});
    const testsvc::IssuedCertificate issued =
        service.certificates().IssueForKey(keyPair.key.get(), {{"CN", "KW Signer"}}, requestId);
    const auto certificate = testpki::CertificateFromDer(issued.der);
    bed.AddCertificate(token, certificate.get(), {.containerName = containerName});
    return issued;
  }

  // A certificate of the service's CA for the key pair, not yet on the token.
  testsvc::IssuedCertificate IssueFor(const tokenbed::KeyPairOnToken& keyPair, int requestId) {
    return service.certificates().IssueForKey(keyPair.key.get(), {{"CN", "KW Renewed"}}, requestId);
  }

  std::vector<ws::CertificateRequest> ReportedRequests() const {
    std::vector<ws::CertificateRequest> reported;
    for (const ws::TokenWsRequest& request : Received(ws::Operation::SetStatusInfo)) {
      EXPECT_TRUE(request.tokenBehaviors.empty());
      EXPECT_EQ(request.certificateRequests.size(), 1u);
      reported.insert(reported.end(), request.certificateRequests.begin(), request.certificateRequests.end());
    }
    return reported;
  }

  // An old certificate on its own key pair in C1 and a new one issued for a key pair in C2, delivered
  // as an ISSUE that replaces the old one by its thumbprint.
  struct Replacement {
    tokenbed::KeyPairOnToken old;
    testsvc::IssuedCertificate issued;
    ws::CertificateRequest request;
  };
  Replacement ReplaceOnANewKey(int requestId) {
    Replacement replacement;
    replacement.old = AddCertifiedKeyPair("C1", "0101");
    const auto fresh = bed.AddKeyPair(token, {.containerName = "C2", .withCertificate = false});
    replacement.issued = IssueFor(fresh, requestId);
    replacement.request = testsvc::CertificateDesk::ToAnswer(replacement.issued);
    replacement.request.type = L"ISSUE";
    replacement.request.deleteOldCertficate = true;
    replacement.request.thumbprintOldCert = ThumbprintOf(replacement.old.certificate.get());
    return replacement;
  }

  // A renewal of the key pair's certificate, delivered with its report answered as given.
  testsvc::IssuedCertificate RenewOnTheSameKey(const tokenbed::KeyPairOnToken& old, testsvc::Answer reportAnswer) {
    const testsvc::IssuedCertificate issued = IssueFor(old, 34);
    ws::CertificateRequest request = testsvc::CertificateDesk::ToAnswer(issued);
    request.type = L"RENEWAL";
    request.deleteOldCertficate = true;
    request.thumbprintOldCert = ThumbprintOf(old.certificate.get());
    service.Enqueue(ws::Operation::SetStatusInfo, std::move(reportAnswer));
    Synchronise(Requests({request}));
    return issued;
  }

  bool OnToken(const std::string& der) const {
    for (const std::string& certificate : CertificatesOnToken()) {
      if (certificate == der) return true;
    }
    return false;
  }

  int CountContainer(CK_OBJECT_CLASS keyClass, const std::string& name) const {
    int count = 0;
    for (const std::string& container : KeyContainersOnToken(keyClass)) count += container == name ? 1 : 0;
    return count;
  }

  // A re-signing of the confirmation document whose signer certSnToSign names by the issued
  // certificate's serial.
  static ws::CertificateRequest ReSigningBySerial(const testsvc::IssuedCertificate& signer, int requestId) {
    ws::CertificateRequest request;
    request.type = L"RENEWAL";
    request.requestId = requestId;
    request.resigningConfirmationPaperEnabled = true;
    request.certSnToSign = Utf8ToWide(signer.serialHex);
    request.hashList = Utf8ToWide(signer.hashList);
    return request;
  }

  bool KeysKept(const std::string& container) const {
    return CountContainer(CKO_PUBLIC_KEY, container) == 1 && CountContainer(CKO_PRIVATE_KEY, container) == 1;
  }
};

// --- Re-signing -----------------------------------------------------------------------------------

TEST_F(CertificateRequestsTest, ReSigningSignsBothDocumentsWithSignaturesTheServiceVerifies) {
  const testsvc::IssuedCertificate signer = ServiceCertifiedKey("C1", 4242);
  ws::CertificateRequest request = testsvc::CertificateDesk::ToAnswer(signer);
  request.certificate.reset();
  request.type = L"ISSUE";  // re-signing wins over the type
  request.resigningAgreementPaperEnabled = true;
  request.certType = L"PERSONAL";

  Synchronise(Requests({request}));

  EXPECT_EQ(ui.Kinds(), (Kinds{"state", "page:confirm-certificate", "message"}));
  ASSERT_EQ(ui.confirmations.size(), 1u);
  EXPECT_EQ(ui.confirmations[0].requestType, 8);
  EXPECT_EQ(ui.confirmations[0].customerType, L"PERSONAL");
  EXPECT_EQ(ui.confirmations[0].certificate, Utf8ToWide(Base64EncodeStd(signer.der)));
  EXPECT_EQ(ui.Of("message")[0].text, LangText(L"814="));
  EXPECT_EQ(ui.Of("message")[0].icon, MB_ICONINFORMATION);

  const auto reported = ReportedRequests();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].requestId, 4242);
  EXPECT_EQ(reported[0].type, L"ISSUE");
  EXPECT_FALSE(reported[0].resigningConfirmationPaperEnabled);
  EXPECT_TRUE(reported[0].signature && reported[0].signatureAgreement);
  EXPECT_FALSE(reported[0].hashList || reported[0].certificate);
  const auto checks = service.certificates().signatureChecks();
  ASSERT_EQ(checks.size(), 2u);
  for (const testsvc::SignatureCheck& check : checks) EXPECT_TRUE(check.valid) << check.member;
}

TEST_F(CertificateRequestsTest, ReSigningBySerialSignsTheDocumentsItHasHashesFor) {
  const testsvc::IssuedCertificate signer = ServiceCertifiedKey("C1", 77);
  ServiceRecordsList({testpki::CertificateFromDer(signer.der).get()});

  Synchronise(Requests({ReSigningBySerial(signer, 77)}));

  const auto reported = ReportedRequests();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_TRUE(reported[0].resigningConfirmationPaperEnabled);
  EXPECT_TRUE(reported[0].signature);
  EXPECT_FALSE(reported[0].signatureAgreement);
  ASSERT_EQ(service.certificates().signatureChecks().size(), 1u);
  EXPECT_TRUE(service.certificates().signatureChecks()[0].valid);
  EXPECT_EQ(LogCount("hashList {HDDT} is NULL"), 1);
}

// certSnToSign names the signer by the rule of every certificate the service names: a serial only
// among the service's CAs, known by their exact names, and none while those are not known; the caName by
// which the service's profile sets name its CA names none. Each row, on a token of its own: how the
// service's CAs are learned, the certificates with the serial besides the service's signer, a certificate
// of the service's CA with another serial beside them, and whether the re-signing is confirmed, signed by
// the signer and reported; no other certificate's key ever signs.
TEST_F(CertificateRequestsTest, ReSigningBySerialSignsOnlyWithTheCertificateOfTheServicesCa) {
  const testpki::TestCa otherCa("KW Other CA", 1024);
  const testpki::TestCa namesakeCa({{"C", "XX"}, {"O", "Other"}, {"CN", WideToUtf8(kServiceCaName)}}, 1024);
  enum class Learned { No, FromTheRecords, FromADeliveredCertificate };
  struct Case {
    const char* name;
    Learned learned;
    const testpki::TestCa* sharing;  // the issuer of another certificate with the signer's serial; null: none
    bool signerOnToken;              // else only another CA's certificate has the serial
    bool serviceCaBeside;            // a certificate of the service's CA with another serial
    tokenbed::ListOrder order;
    bool signs;
  };
  const Case cases[] = {
      {"another CA's certificate shares the serial, listed first", Learned::FromTheRecords, &otherCa, true, false,
       tokenbed::ListOrder::kByIdAscending, true},
      {"another CA's certificate shares the serial, listed last", Learned::FromTheRecords, &otherCa, true, false,
       tokenbed::ListOrder::kByIdDescending, true},
      {"the service's CAs not learned", Learned::No, nullptr, true, false, tokenbed::ListOrder::kSoftHsm, false},
      {"a namesake CA's certificate alone has the serial, beside one of the service's CA", Learned::FromTheRecords,
       &namesakeCa, false, true, tokenbed::ListOrder::kSoftHsm, false},
      {"a namesake CA's certificate alone has it, the service's exact issuer known", Learned::FromADeliveredCertificate,
       &namesakeCa, false, false, tokenbed::ListOrder::kSoftHsm, false},
      {"a namesake CA's certificate alone on the token", Learned::No, &namesakeCa, false, false,
       tokenbed::ListOrder::kSoftHsm, false},
  };
  int requestId = 700;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartCaseAfresh();
    ProfilesNameTheServicesCa();
    ++requestId;
    const std::string number = std::to_string(requestId);
    const std::string container = "S" + number;
    const std::string signerId = std::string(1, '\x01') + container;
    // The CKA_IDs put the signer's certificate before the other one's in ascending order.
    const auto signerKey = bed.AddKeyPair(token, {.containerName = container, .id = signerId,
                                                  .keyBits = 1024, .withCertificate = false});
    const testsvc::IssuedCertificate signer =
        service.certificates().IssueForKey(signerKey.key.get(), {{"CN", "KW Signer"}}, requestId);
    const ossl::X509Ptr signerCertificate = testpki::CertificateFromDer(signer.der);
    if (c.signerOnToken) {
      bed.AddCertificate(token, signerCertificate.get(), {.containerName = container, .id = "\x01" + container});
    }
    if (c.sharing != nullptr) {
      bed.AddKeyPair(token, {.subject = {{"CN", "KW Sharing"}}, .certificateSerialHex = signer.serialHex,
                             .containerName = "O" + container, .id = std::string(1, '\x02') + container,
                             .keyBits = 1024, .issuer = c.sharing});
    }
    if (c.serviceCaBeside) {
      const auto beside = AddCertifiedKeyPair("B" + container, "0B01");
      ServiceRecordsList({beside.certificate.get()});
    } else if (c.learned == Learned::FromTheRecords) {
      ServiceRecordsList({signerCertificate.get()});
    }
    std::vector<ws::CertificateRequest> queued = {ReSigningBySerial(signer, requestId)};
    if (c.learned == Learned::FromADeliveredCertificate) {  // confirmed and installed
      const auto waiting =
          bed.AddKeyPair(token, {.containerName = "W" + container, .keyBits = 1024, .withCertificate = false});
      ws::CertificateRequest delivered = testsvc::CertificateDesk::ToAnswer(IssueFor(waiting, requestId + 50));
      delivered.type = L"ISSUE";
      queued.push_back(delivered);
    }
    bed.ListInOrder(c.order);

    Synchronise(Requests(queued));
    bed.ListInOrder(tokenbed::ListOrder::kSoftHsm);

    const bool delivers = c.learned == Learned::FromADeliveredCertificate;
    EXPECT_EQ(ui.confirmations.size(), (c.signs ? 1u : 0u) + (delivers ? 1u : 0u));
    std::vector<testsvc::SignatureCheck> checks = service.certificates().signatureChecks();
    std::erase_if(checks, [requestId](const testsvc::SignatureCheck& check) { return check.requestId != requestId; });
    EXPECT_EQ(checks.size(), c.signs ? 1u : 0u);
    for (const testsvc::SignatureCheck& check : checks) EXPECT_TRUE(check.valid) << "another key signed";
  }
  EXPECT_EQ(LogCount("names no certificate: the service's CAs are not known"), 2);
}

// The signer is named once: the certificate the holder confirms is the one that signs, whatever the
// token comes to hold while the confirmation is up. Each row, on a token of its own: what changes on the
// token meanwhile, and whether the confirmed certificate signs and the re-signing is reported; no other
// certificate's key ever signs.
TEST_F(CertificateRequestsTest, ReSigningSignsWithTheCertificateTheHolderConfirmed) {
  enum class Meanwhile { ATwinArrives, AnotherTakesItsPlace };
  const struct {
    const char* name;
    Meanwhile meanwhile;
    bool signs;
  } cases[] = {
      {"another certificate of the service's CA with its serial arrives", Meanwhile::ATwinArrives, true},
      {"another certificate of the service's CA with its serial takes its place", Meanwhile::AnotherTakesItsPlace,
       false},
  };
  int requestId = 720;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartCaseAfresh();
    ++requestId;
    const std::string number = std::to_string(requestId);
    const testsvc::IssuedCertificate signer = ServiceCertifiedKey("S" + number, requestId);
    ServiceRecordsList({testpki::CertificateFromDer(signer.der).get()});
    const std::string newcomer = "T" + number;
    ui.onEvent = [&] {
      if (ui.events.back().kind != "page:confirm-certificate") return;
      if (c.meanwhile == Meanwhile::AnotherTakesItsPlace) {
        EXPECT_TRUE(P11DeleteCertificateByValue(signer.der));
      }
      AddCertifiedKeyPair(newcomer, signer.serialHex, {{"CN", "KW Newcomer"}});
    };

    Synchronise(Requests({ReSigningBySerial(signer, requestId)}));

    ASSERT_EQ(ui.confirmations.size(), 1u);
    EXPECT_EQ(ui.confirmations[0].certificate, Utf8ToWide(Base64EncodeStd(signer.der)));
    std::vector<testsvc::SignatureCheck> checks = service.certificates().signatureChecks();
    EXPECT_EQ(checks.size(), c.signs ? 1u : 0u);
    for (const testsvc::SignatureCheck& check : checks) EXPECT_TRUE(check.valid) << "another key signed";
    EXPECT_EQ(ReportedRequests().size(), c.signs ? 1u : 0u);
  }
}

// A signer that the "MY" store holds signs through the key container of its key, also where only the
// store has it (the service's records of the token's other certificate show its CA).
TEST_F(CertificateRequestsTest, ReSigningBySerialSignsWithACertificateOfTheStoreThroughItsKeyContainer) {
  const auto onRecord = AddCertifiedKeyPair("C2", "0C02");
  ServiceRecordsList({onRecord.certificate.get()});
  const auto key = bed.AddKeyPair(token, {.containerName = "C1", .keyBits = 1024, .withCertificate = false});
  const testsvc::IssuedCertificate signer =
      service.certificates().IssueForKey(key.key.get(), {{"CN", "KW Signer"}}, 78);
  const auto store = environment.dir() / "my-store";
  std::filesystem::create_directories(store);
  testing_support::WriteFile(store / "signer.cer", signer.der);
  environment.Set(std::string(install::kCertificateStorePath), store.string());

  Synchronise(Requests({ReSigningBySerial(signer, 78)}));

  ASSERT_EQ(service.certificates().signatureChecks().size(), 1u);
  EXPECT_TRUE(service.certificates().signatureChecks()[0].valid);
  EXPECT_EQ(LogCount("Try sign by PKCS#11"), 0);
}

TEST_F(CertificateRequestsTest, ReSigningThatCannotCompleteReportsNothing) {
  const testsvc::IssuedCertificate signer = ServiceCertifiedKey("C1", 5);
  ws::CertificateRequest base = testsvc::CertificateDesk::ToAnswer(signer);
  base.certificate.reset();
  base.type = L"ISSUE";
  base.resigningConfirmationPaperEnabled = true;

  ws::CertificateRequest unknownSigner = base;
  unknownSigner.certHashToSign = L"00112233445566778899AABBCCDDEEFF00112233";
  ws::CertificateRequest noHashes = base;
  noHashes.hashList.reset();
  noHashes.hashListAgreement.reset();
  ws::CertificateRequest emptySelector = base;
  emptySelector.certHashToSign = L"";
  ui.confirmationAnswers = {IDCANCEL};  // the first request that reaches the page is declined
  Synchronise(Requests({base, unknownSigner, noHashes, emptySelector}));
  EXPECT_EQ(ui.confirmations.size(), 1u);  // only the first finds its certificate
  EXPECT_EQ(LogCount("Not found cert with hashList or certSnToSign {reSign GXN}"), 2);
  EXPECT_EQ(LogCount("hashList or certSnToSign {reSign GXN} is NULL"), 1);

  // A signature the token refuses to make is never reported as made.
  bed.InjectFailure({.call = "C_Sign", .code = CKR_DEVICE_ERROR, .times = 0});
  Synchronise(Requests({base}));
  bed.ClearFailures();

  EXPECT_TRUE(ReportedRequests().empty());
  EXPECT_TRUE(ui.Of("message").empty());
}

// --- Certificates named by serial -------------------------------------------------------------------

// A CA of another authority that took the service CA's common name, alone on the token with the serial the
// service names: the service's profile sets name its CA by that common name, and its records list no
// certificate of the token (none at all, or records whose thumbprints are empty or only the first half of
// the certificate's), so the service's CAs are not known and the serial names nothing. The certificate is
// not revoked, renewed or signed with, no page opens and no key is used; each request is left for a
// later synchronisation. Each row, on a token of its own: the request queued, and the records.
TEST_F(CertificateRequestsTest, ANamesakeCasCertificateAloneOnTheTokenIsNeverTheServices) {
  const testpki::TestCa namesakeCa({{"C", "XX"}, {"O", "Other"}, {"CN", WideToUtf8(kServiceCaName)}}, 1024);
  constexpr wchar_t kSerial[] = L"0D0D";
  const auto prepared = [&kSerial](const wchar_t* type) {
    ws::CertificateRequest request;
    request.type = type;
    request.requestId = 90;
    request.sessionId = L"S-90";
    request.certType = L"PERSONAL";
    request.subjectDn = L"CN=KW Namesake, ST=HN, C=VN";
    request.oldSerialNumber = kSerial;
    request.certificationProfileId = 5;
    request.keysize = 1024;
    request.generateNewKeyPair = true;
    request.deleteOldCertficate = true;
    request.hashList = L"q83vEjRWeJASNFZ4kBI0VniQEjRWeJASNFZ4kBI0Vng=";
    return request;
  };
  ws::CertificateRequest revocation;
  revocation.type = L"REVOKE";
  revocation.requestId = 91;
  revocation.serialNumber = kSerial;
  ws::CertificateRequest resigning;
  resigning.type = L"RENEWAL";
  resigning.requestId = 92;
  resigning.resigningConfirmationPaperEnabled = true;
  resigning.certSnToSign = kSerial;
  resigning.hashList = L"q83vEjRWeJASNFZ4kBI0VniQEjRWeJASNFZ4kBI0Vng=";
  const struct {
    const char* name;
    ws::CertificateRequest request;
  } cases[] = {
      {"a revocation", revocation},
      {"a compensation", prepared(L"COMPENSATION")},
      {"a prepared renewal with its hash, replacing the old certificate", prepared(L"RENEWAL")},
      {"a prepared change of subscriber information", prepared(L"CHANGE_INFO")},
      {"a re-signing", resigning},
  };
  // The records of certificates that are not the namesake's, by thumbprints that name it in part.
  const auto partialRecords = [](const X509* namesake) {
    ws::TokenWsResponse records;
    records.certificateInfos.emplace_back().thumbprint = L"";
    const std::wstring thumbprint = ThumbprintOf(namesake);
    records.certificateInfos.emplace_back().thumbprint = thumbprint.substr(0, thumbprint.size() / 2);
    return records;
  };
  for (const bool partial : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (partial ? ", records by partial thumbprints" : ", no records"));
      StartCaseAfresh();
      ProfilesNameTheServicesCa();
      const auto namesake = AddCertifiedKeyPair("N", "0D0D", {{"CN", "KW Namesake"}}, &namesakeCa);
      service.SetDefault(ws::Operation::GetCertificateTypes,
                         testsvc::Answer::Accepted(partial ? partialRecords(namesake.certificate.get())
                                                           : ws::TokenWsResponse()));

      Synchronise(Requests({c.request}, {Behavior(L"DELETE_REVOKED_CERT", token.soPin, "97531975")}));

      EXPECT_EQ(ui.Kinds(), Kinds{"state"}) << "a page opened, or the PIN was reset";
      EXPECT_TRUE(OnToken(testpki::ToDer(namesake.certificate.get())));
      EXPECT_TRUE(KeysKept("N"));
      EXPECT_EQ(KeyContainersOnToken(CKO_PRIVATE_KEY).size(), 1u);
      EXPECT_TRUE(Received(ws::Operation::SetStatusInfo).empty());
      EXPECT_TRUE(Received(ws::Operation::SendCsr).empty());
      EXPECT_EQ(Received(ws::Operation::GetCertificateTypes).size(), 1u);
    }
  }
  EXPECT_EQ(LogCount("Serial number 0D0D names no certificate: the service's CAs are not known"), 10);
}

// --- Delivered certificates -----------------------------------------------------------------------

TEST_F(CertificateRequestsTest, ADeliveredCertificateReplacesTheOldOneOnlyOnceTheReportIsAccepted) {
  auto [old, issued, request] = ReplaceOnANewKey(31);
  request.type = L"RENEWAL";  // installed, the renewal page is not opened
  request.certType = L"STAFF";
  request.certificate = L"  " + *request.certificate + L"\r\n";

  Synchronise(Requests({request}));

  EXPECT_EQ(ui.Kinds(), (Kinds{"state", "page:confirm-certificate", "message", "clear-no-certificate"}));
  EXPECT_EQ(ui.confirmations[0].requestType, 9);
  EXPECT_EQ(ui.confirmations[0].customerType, L"STAFF");
  EXPECT_EQ(ui.Of("message")[0].text, LangText(L"58="));
  EXPECT_EQ(CertificatesOnToken(), (std::vector<std::string>{issued.der}));
  EXPECT_TRUE(KeysKept("C2"));
  EXPECT_EQ(CountContainer(CKO_PRIVATE_KEY, "C1") + CountContainer(CKO_PUBLIC_KEY, "C1"), 0);

  const auto reported = ReportedRequests();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].requestId, 31);
  EXPECT_FALSE(reported[0].type);
  EXPECT_TRUE(reported[0].signature && reported[0].signatureAgreement);
  for (const testsvc::SignatureCheck& check : service.certificates().signatureChecks()) EXPECT_TRUE(check.valid);
}

// An installed certificate stays; the one it replaces goes only once the service has accepted the report.
TEST_F(CertificateRequestsTest, AFailedReportLeavesTheNewCertificateAndTheOldOne) {
  auto [old, issued, request] = ReplaceOnANewKey(32);
  request.thumbprintOldCert.reset();
  request.oldSerialNumber = L"0101";
  service.Enqueue(ws::Operation::SetStatusInfo, testsvc::Answer::HttpError(503));

  Synchronise(Requests({request}));

  EXPECT_TRUE(OnToken(testpki::ToDer(old.certificate.get())));
  EXPECT_TRUE(OnToken(issued.der));
  EXPECT_EQ(CertificatesOnToken().size(), 2u);
  EXPECT_TRUE(KeysKept("C1"));
  EXPECT_TRUE(KeysKept("C2"));
  EXPECT_TRUE(ui.Of("message").empty());
}

TEST_F(CertificateRequestsTest, AnInstallationReportsNoSignatureTheTokenCouldNotMake) {
  const auto [old, issued, request] = ReplaceOnANewKey(37);
  bed.InjectFailure({.call = "C_Sign", .code = CKR_DEVICE_ERROR, .times = 0});
  Synchronise(Requests({request}));
  bed.ClearFailures();

  const auto reported = ReportedRequests();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].requestId, 37);
  EXPECT_FALSE(reported[0].signature || reported[0].signatureAgreement);
  EXPECT_TRUE(OnToken(issued.der));
}

// The first document's signature, which the token starts or gives the length of and then fails, is left
// out of the report; the session is left fit for the second document's signature and for the removal
// of the certificate replaced with its keys. Each row on a token of its own.
TEST_F(CertificateRequestsTest, AnInstallationWhoseSigningFailsHalfWayStillRemovesTheReplaced) {
  const struct {
    const char* name;
    tokenbed::InjectedFailure failure;
  } cases[] = {
      {"the signature started", {.call = "C_SignInit", .code = CKR_DEVICE_ERROR, .perform = true}},
      {"its length given", {.call = "C_Sign", .code = CKR_DEVICE_ERROR, .perform = true}},
      {"the signature made", {.call = "C_Sign", .code = CKR_DEVICE_ERROR, .after = 1, .perform = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartCaseAfresh();
    const auto [old, issued, request] = ReplaceOnANewKey(38);
    bed.InjectFailure(c.failure);

    Synchronise(Requests({request}));
    bed.ClearFailures();

    const auto reported = ReportedRequests();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_FALSE(reported[0].signature);
    EXPECT_TRUE(reported[0].signatureAgreement);
    EXPECT_EQ(CertificatesOnToken(), (std::vector<std::string>{issued.der}));
    EXPECT_TRUE(KeysKept("C2"));
    EXPECT_EQ(CountContainer(CKO_PRIVATE_KEY, "C1") + CountContainer(CKO_PUBLIC_KEY, "C1"), 0);
  }
}

TEST_F(CertificateRequestsTest, ARefusedReportLeavesBothCertificates) {
  const auto [old, issued, request] = ReplaceOnANewKey(33);
  service.Enqueue(ws::Operation::SetStatusInfo, testsvc::Answer::Refused(9, L"Too late"));

  Synchronise(Requests({request}));

  EXPECT_EQ(CertificatesOnToken().size(), 2u);
  EXPECT_TRUE(OnToken(issued.der));
  EXPECT_EQ(ui.Of("message").at(0).text, L"Too late");
}

TEST_F(CertificateRequestsTest, ARenewalOnTheSameKeyRemovesOnlyTheOldCertificate) {
  const auto old = AddCertifiedKeyPair("C1", "0101");
  const testsvc::IssuedCertificate issued = RenewOnTheSameKey(old, testsvc::Answer::Accepted());
  EXPECT_EQ(CertificatesOnToken(), (std::vector<std::string>{issued.der}));
  EXPECT_TRUE(KeysKept("C1"));
  EXPECT_EQ(ui.Of("message").at(0).text, LangText(L"58="));
}

TEST_F(CertificateRequestsTest, ARenewalOnTheSameKeyWhoseReportFailsKeepsBothCertificatesOnTheKey) {
  const auto old = AddCertifiedKeyPair("C1", "0101");
  const testsvc::IssuedCertificate issued = RenewOnTheSameKey(old, testsvc::Answer::Drop());
  EXPECT_TRUE(OnToken(testpki::ToDer(old.certificate.get())));
  EXPECT_TRUE(OnToken(issued.der));
  EXPECT_EQ(CertificatesOnToken().size(), 2u);
  EXPECT_TRUE(KeysKept("C1"));
}

// The installation puts the new certificate beside its key's earlier one: a certificate the service does
// not ask to remove stays, whatever the report's fate.
TEST_F(CertificateRequestsTest, ACertificateTheServiceDoesNotAskToRemoveStays) {
  const auto keptOld = AddCertifiedKeyPair("C1", "0101");
  const auto unnamedOld = AddCertifiedKeyPair("C3", "0103");
  ws::CertificateRequest notToBeDeleted = testsvc::CertificateDesk::ToAnswer(IssueFor(keptOld, 40));
  notToBeDeleted.type = L"RENEWAL";
  notToBeDeleted.deleteOldCertficate = false;
  ws::CertificateRequest emptyOldThumbprint = testsvc::CertificateDesk::ToAnswer(IssueFor(unnamedOld, 41));
  emptyOldThumbprint.type = L"RENEWAL";
  emptyOldThumbprint.deleteOldCertficate = true;
  emptyOldThumbprint.thumbprintOldCert = L"";
  service.Enqueue(ws::Operation::SetStatusInfo, testsvc::Answer::Accepted());
  service.Enqueue(ws::Operation::SetStatusInfo, testsvc::Answer::Drop());

  Synchronise(Requests({notToBeDeleted, emptyOldThumbprint}));

  EXPECT_TRUE(OnToken(testpki::ToDer(keptOld.certificate.get())));
  EXPECT_TRUE(OnToken(testpki::ToDer(unnamedOld.certificate.get())));
  EXPECT_EQ(CertificatesOnToken().size(), 4u);
  EXPECT_TRUE(KeysKept("C1"));
  EXPECT_TRUE(KeysKept("C3"));
}

TEST_F(CertificateRequestsTest, NothingIsRemovedWhenTheOldThumbprintIsEmptyOrTheHolderDeclines) {
  auto [old, issued, request] = ReplaceOnANewKey(35);
  request.thumbprintOldCert = L"";
  request.oldSerialNumber = L"0101";  // not consulted while thumbprintOldCert is present

  ui.confirmationAnswers = {IDCANCEL};
  Synchronise(Requests({request}));
  EXPECT_EQ(CertificatesOnToken().size(), 1u);
  EXPECT_TRUE(ReportedRequests().empty());

  Synchronise(Requests({request}));
  EXPECT_EQ(CertificatesOnToken().size(), 2u);
  EXPECT_TRUE(KeysKept("C1"));
  EXPECT_EQ(ReportedRequests().size(), 1u);
}

// A confirmation page that could not run (it is open already for another request) ends with neither
// OK nor Cancel: only the holder's OK lets a certificate be installed or documents be signed.
TEST_F(CertificateRequestsTest, OnlyTheHoldersOkConfirmsAnInstallationOrAReSigning) {
  constexpr int kPageCouldNotRun = -1;
  const auto [old, issued, delivered] = ReplaceOnANewKey(38);
  const testsvc::IssuedCertificate signer = ServiceCertifiedKey("C3", 39);
  ws::CertificateRequest resigning = testsvc::CertificateDesk::ToAnswer(signer);
  resigning.certificate.reset();
  resigning.type = L"ISSUE";
  resigning.resigningConfirmationPaperEnabled = true;

  ui.confirmationAnswers = {kPageCouldNotRun, kPageCouldNotRun};
  Synchronise(Requests({delivered, resigning}));

  EXPECT_EQ(ui.confirmations.size(), 2u);
  EXPECT_FALSE(OnToken(issued.der));
  EXPECT_TRUE(OnToken(testpki::ToDer(old.certificate.get())));
  EXPECT_TRUE(service.certificates().signatureChecks().empty());
  EXPECT_TRUE(ReportedRequests().empty());
  EXPECT_TRUE(ui.Of("message").empty());
}

TEST_F(CertificateRequestsTest, ACertificateForNoKeyOfTheTokenIsNotInstalled) {
  const auto elsewhere = testpki::MakeRsaKey(1024);
  ws::CertificateRequest request =
      testsvc::CertificateDesk::ToAnswer(service.certificates().IssueForKey(elsewhere.get(), {{"CN", "X"}}, 36));
  request.type = L"ISSUE";

  Synchronise(Requests({request}));

  EXPECT_EQ(ui.Kinds(), (Kinds{"state", "page:confirm-certificate", "message"}));
  EXPECT_EQ(ui.Of("message")[0].text, LangText(L"59="));
  EXPECT_EQ(ui.Of("message")[0].icon, MB_ICONERROR);
  EXPECT_TRUE(ReportedRequests().empty());
}

}  // namespace
}  // namespace synctest
