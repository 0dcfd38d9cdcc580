// The installation of issued certificates with the options of its callers: the holder's check on or
// off, the documents signed before or after the install, the replaced certificate named by the caller,
// the report's failure shown.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/sync/sync_installation_host.h"
#include "core/base64.h"
#include "core/lang_text.h"
#include "flows/certificate_installation.h"
#include "platform/text_convert.h"
#include "tests/support/test_log.h"
#include "tests/sync/sync_fixture.h"

namespace synctest {
namespace {

class IssuedInstallationTest : public SyncTest {
 protected:
  void SetUp() override { StartToken(); }

  testsvc::IssuedCertificate IssueFor(const tokenbed::KeyPairOnToken& keyPair, int requestId) {
    return service.certificates().IssueForKey(keyPair.key.get(), {{"CN", "KW Renewed"}}, requestId);
  }

  tokenbed::KeyPairOnToken FreshKey(const std::string& containerName) {
    return bed.AddKeyPair(token, {.containerName = containerName, .withCertificate = false});
  }

  bool Install(const std::vector<ws::CertificateRequest>& records, const InstallationOptions& options) {
    ws::ServiceContext context(service.endpoint(), Utf8ToWide(token.serial));
    SyncInstallationHost host(ui, ui);
    return InstallIssuedCertificates(context, host, records, options);
  }

  bool OnToken(const std::string& der) const {
    for (const std::string& certificate : CertificatesOnToken()) {
      if (certificate == der) return true;
    }
    return false;
  }

  std::vector<ws::CertificateRequest> Reported() const {
    std::vector<ws::CertificateRequest> reported;
    for (const ws::TokenWsRequest& request : Received(ws::Operation::SetStatusInfo)) {
      reported.insert(reported.end(), request.certificateRequests.begin(), request.certificateRequests.end());
    }
    return reported;
  }

  std::vector<std::wstring> Messages() const {
    std::vector<std::wstring> texts;
    for (const UiEvent& event : ui.Of("message")) texts.push_back(event.text);
    return texts;
  }
};

// Neither the holder's check nor the documents' signatures: the installation and the replaced
// certificate alone.
InstallationOptions WithoutCheckOrSigning() {
  InstallationOptions options;
  options.holderChecks = false;
  options.signing = DocumentSigning::Never;
  return options;
}

InstallationOptions RenewalOptions(const X509* old, const std::wstring& oldSerial) {
  InstallationOptions options;
  options.requestType = 9;
  options.signing = DocumentSigning::ByNamedSigner;
  options.replaced = {ThumbprintOf(old), oldSerial, true};
  options.requestId = 61;
  options.showReportFailure = true;
  return options;
}

// On the same key the install replaces the old certificate in its container, so a record that names
// the old certificate as signer must be signed before the install: afterwards there is nothing to sign
// with.
TEST_F(IssuedInstallationTest, TheReplacedCertificateNamedAsSignerSignsBeforeTheInstall) {
  const auto old = AddCertifiedKeyPair("C1", "0a01");
  const testsvc::IssuedCertificate issued = IssueFor(old, 61);
  ws::CertificateRequest record = testsvc::CertificateDesk::ToAnswer(issued);
  record.certHashToSign = ThumbprintOf(old.certificate.get());
  record.certSnToSign = L"0A01";

  ASSERT_TRUE(Install({record}, RenewalOptions(old.certificate.get(), L"0a01")));

  const auto reported = Reported();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].requestId, 61);
  const std::string oldDer = testpki::ToDer(old.certificate.get());
  ASSERT_TRUE(reported[0].signature && reported[0].signatureAgreement);
  EXPECT_TRUE(testsvc::VerifyHashSignature(oldDer, issued.hashList, *reported[0].signature));
  EXPECT_TRUE(testsvc::VerifyHashSignature(oldDer, issued.hashListAgreement, *reported[0].signatureAgreement));
  EXPECT_EQ(testing_support::CountInLog("signByNewCert is FALSE"), 1);
  EXPECT_EQ(testing_support::CountInLog("signByNewCert is TRUE"), 0);
  EXPECT_EQ(CertificatesOnToken(), (std::vector<std::string>{issued.der}));
  EXPECT_EQ(Messages(), (std::vector<std::wstring>{LangText(L"58=")}));
}

// A record naming another certificate, or naming the old one only in part, is signed after the install
// by the certificate it names.
TEST_F(IssuedInstallationTest, ARecordNamingAnotherSignerIsSignedAfterTheInstall) {
  const auto old = AddCertifiedKeyPair("C1", "0a01");
  struct Case {
    const char* name;
    bool keepOldSerial;  // certSnToSign names the old certificate, certHashToSign the new one
  };
  for (const Case& c : {Case{"the new certificate", false}, Case{"half the old one", true}}) {
    SCOPED_TRACE(c.name);
    service.Reset();
    const auto fresh = FreshKey(c.keepOldSerial ? "C3" : "C2");
    const testsvc::IssuedCertificate issued = IssueFor(fresh, 62);
    ws::CertificateRequest record = testsvc::CertificateDesk::ToAnswer(issued);
    if (c.keepOldSerial) record.certSnToSign = L"0A01";
    InstallationOptions options = RenewalOptions(old.certificate.get(), L"0a01");
    options.replaced.remove = false;
    options.requestId = 62;
    const int before = testing_support::CountInLog("signByNewCert is TRUE");

    ASSERT_TRUE(Install({record}, options));

    EXPECT_EQ(testing_support::CountInLog("signByNewCert is TRUE"), before + 1);
    EXPECT_EQ(testing_support::CountInLog("signByNewCert is FALSE"), 0);
    const auto checks = service.certificates().signatureChecks();
    ASSERT_EQ(checks.size(), 2u);
    for (const testsvc::SignatureCheck& check : checks) EXPECT_TRUE(check.valid) << check.member;
    EXPECT_TRUE(OnToken(issued.der));
  }
}

TEST_F(IssuedInstallationTest, NoSigningAndNoCheckReportsRequestIdAlone) {
  const auto old = AddCertifiedKeyPair("C1", "0a01");
  const auto fresh = FreshKey("C2");
  const testsvc::IssuedCertificate issued = IssueFor(fresh, 63);
  InstallationOptions options = WithoutCheckOrSigning();
  options.replaced = {L"", L"0A01", true};
  options.requestId = 64;

  ASSERT_TRUE(Install({testsvc::CertificateDesk::ToAnswer(issued)}, options));

  EXPECT_TRUE(ui.confirmations.empty());
  const auto reported = Reported();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].requestId, 64);
  EXPECT_FALSE(reported[0].signature || reported[0].signatureAgreement);
  EXPECT_EQ(CertificatesOnToken(), (std::vector<std::string>{issued.der}));
  EXPECT_EQ(testing_support::CountInLog("signByNewCert"), 0);
}

TEST_F(IssuedInstallationTest, AReportLostInTransportShowsItsFailureAndKeepsBothCertificates) {
  const auto old = AddCertifiedKeyPair("C1", "0a01");
  const auto fresh = FreshKey("C2");
  const testsvc::IssuedCertificate issued = IssueFor(fresh, 65);
  service.Enqueue(ws::Operation::SetStatusInfo, testsvc::Answer::Drop());

  ASSERT_TRUE(Install({testsvc::CertificateDesk::ToAnswer(issued)}, RenewalOptions(old.certificate.get(), L"0a01")));

  EXPECT_EQ(CertificatesOnToken(), (std::vector<std::string>{testpki::ToDer(old.certificate.get()), issued.der}));
  EXPECT_EQ(Messages(), (std::vector<std::wstring>{LangText(L"305=")}));
  EXPECT_EQ(ui.Of("message")[0].icon, MB_ICONERROR);
}

TEST_F(IssuedInstallationTest, EveryRecordWithACertificateIsCheckedInstalledAndReported) {
  const auto first = FreshKey("C2");
  const auto second = FreshKey("C3");
  const testsvc::IssuedCertificate one = IssueFor(first, 66);
  const testsvc::IssuedCertificate two = IssueFor(second, 66);
  ws::CertificateRequest blanks;
  blanks.certificate = L" \r\n";
  InstallationOptions options;
  options.requestType = 9;
  options.requestId = 66;

  ASSERT_TRUE(Install({testsvc::CertificateDesk::ToAnswer(one), ws::CertificateRequest{}, blanks,
                       testsvc::CertificateDesk::ToAnswer(two)},
                      options));

  EXPECT_EQ(ui.confirmations.size(), 2u);
  EXPECT_EQ(Reported().size(), 2u);
  EXPECT_TRUE(OnToken(one.der) && OnToken(two.der));
  EXPECT_EQ(Messages(), (std::vector<std::wstring>{LangText(L"58="), LangText(L"58=")}));
}

// The caller's thumbprint names the replaced certificate when it has one, beside its own serial; beside
// a serial that another certificate carries the two names disagree, and none goes. Without a thumbprint
// the serial names it, in either case of its digits.
TEST_F(IssuedInstallationTest, TheReplacedCertificateIsFoundByThumbprintElseBySerial) {
  const auto byThumbprint = AddCertifiedKeyPair("C1", "0a01");
  const auto bySerial = AddCertifiedKeyPair("C3", "0a03");
  InstallationOptions options = WithoutCheckOrSigning();

  options.replaced = {ThumbprintOf(byThumbprint.certificate.get()), L"0a03", true};
  const testsvc::IssuedCertificate first = IssueFor(FreshKey("C2"), 67);
  ASSERT_TRUE(Install({testsvc::CertificateDesk::ToAnswer(first)}, options));
  EXPECT_TRUE(OnToken(testpki::ToDer(byThumbprint.certificate.get())));
  EXPECT_TRUE(OnToken(testpki::ToDer(bySerial.certificate.get())));

  options.replaced = {ThumbprintOf(byThumbprint.certificate.get()), L"0A01", true};
  const testsvc::IssuedCertificate second = IssueFor(FreshKey("C4"), 68);
  ASSERT_TRUE(Install({testsvc::CertificateDesk::ToAnswer(second)}, options));
  EXPECT_FALSE(OnToken(testpki::ToDer(byThumbprint.certificate.get())));
  EXPECT_TRUE(OnToken(testpki::ToDer(bySerial.certificate.get())));

  options.replaced = {L"", L"0A03", true};
  const testsvc::IssuedCertificate third = IssueFor(FreshKey("C5"), 69);
  ASSERT_TRUE(Install({testsvc::CertificateDesk::ToAnswer(third)}, options));
  EXPECT_FALSE(OnToken(testpki::ToDer(bySerial.certificate.get())));
  EXPECT_EQ(CertificatesOnToken().size(), 3u);
}

// A serial names a certificate only with its issuer. Named by serial alone, the replaced certificate is
// the one certificate with that serial from the new certificate's issuer (the service's CA): never
// another issuer's, not even the only one with that serial, nor one of two different certificates of
// that issuer; the same certificate stored twice is one. When none is meant, none goes and every key
// stays, the installation reported and shown as when the replaced certificate is not on the token.
TEST_F(IssuedInstallationTest, AReplacedCertificateNamedBySerialAloneIsTakenOnlyWhenItIsTheOneMeant) {
  const testpki::TestCa otherCa("KW Other CA", 1024);
  const testpki::TestCa thirdCa("KW Third CA", 1024);
  const testpki::NameEntries holder = {{"CN", "KW Sync Holder"}};
  struct Holding {
    std::string container;
    const testpki::TestCa* issuer;  // null: the service's CA
  };
  struct Case {
    const char* name;
    std::string serialHex;
    std::vector<Holding> holdings;
    std::string replacedContainer;  // empty: none goes
  };
  const Case cases[] = {
      {"two issuers, neither the new certificate's", "0a05", {{"A1", &thirdCa}, {"A2", &otherCa}}, ""},
      {"two issuers, one the new certificate's", "0a06", {{"B1", &otherCa}, {"B2", nullptr}}, "B2"},
      {"one certificate, another issuer's", "0a07", {{"D1", &otherCa}}, ""},
      {"two certificates of the new certificate's issuer", "0a08", {{"E1", nullptr}, {"E2", nullptr}}, ""},
  };
  InstallationOptions options = WithoutCheckOrSigning();
  int requestId = 90;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.events.clear();
    std::vector<tokenbed::KeyPairOnToken> held;
    for (const Holding& holding : c.holdings) {
      held.push_back(AddCertifiedKeyPair(holding.container, c.serialHex, holder, holding.issuer));
    }
    options.replaced = {L"", Utf8ToWide(c.serialHex), true};
    const testsvc::IssuedCertificate issued = IssueFor(FreshKey("N" + c.serialHex), ++requestId);

    ASSERT_TRUE(Install({testsvc::CertificateDesk::ToAnswer(issued)}, options));

    EXPECT_TRUE(OnToken(issued.der));
    const std::vector<std::string> privateKeys = KeyContainersOnToken(CKO_PRIVATE_KEY);
    const std::vector<std::string> publicKeys = KeyContainersOnToken(CKO_PUBLIC_KEY);
    for (std::size_t i = 0; i < held.size(); ++i) {
      const bool replaced = held[i].containerName == c.replacedContainer;
      SCOPED_TRACE(held[i].containerName);
      EXPECT_EQ(OnToken(testpki::ToDer(held[i].certificate.get())), !replaced);
      EXPECT_EQ(std::count(privateKeys.begin(), privateKeys.end(), held[i].containerName), replaced ? 0 : 1);
      EXPECT_EQ(std::count(publicKeys.begin(), publicKeys.end(), held[i].containerName), replaced ? 0 : 1);
    }
    EXPECT_EQ(Messages(), std::vector<std::wstring>{LangText(L"58=")});
  }
  EXPECT_EQ(Reported().size(), std::size(cases));
  EXPECT_EQ(LogCount("Serial number 0a07 is on no certificate of the issuer meant: none is taken"), 1);
  EXPECT_EQ(LogCount("Serial number 0a08 is on 2 different certificates of the issuer meant: none is taken"), 1);
}

// A renewal that keeps the serial: the new certificate has the old one's issuer and serial. The new one
// is never taken for the one it replaces, by that serial or by its own thumbprint: it stays with its keys,
// and the old one goes with its keys where the serial names it alone. Each row on a key of its own.
TEST_F(IssuedInstallationTest, ARenewalThatKeepsTheSerialNeverRemovesTheNewCertificate) {
  struct Case {
    const char* name;
    bool oldOnToken;
    bool byTheNewThumbprint;  // beside the serial, as a service in error might name it
    bool oldGoes;
  };
  const Case cases[] = {
      {"named by serial, the old certificate on the token", true, false, true},
      {"named by serial, the old certificate gone already", false, false, false},
      {"named by the new certificate's thumbprint", true, true, false},
  };
  InstallationOptions options = WithoutCheckOrSigning();
  int requestId = 80;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string number = std::to_string(++requestId);
    const tokenbed::KeyPairOnToken fresh = FreshKey("N" + number);
    const testsvc::IssuedCertificate issued = IssueFor(fresh, requestId);
    const tokenbed::KeyPairOnToken old =
        c.oldOnToken ? AddCertifiedKeyPair("O" + number, issued.serialHex) : tokenbed::KeyPairOnToken{};
    options.replaced = {c.byTheNewThumbprint ? Utf8ToWide(issued.thumbprint) : L"", Utf8ToWide(issued.serialHex),
                        true};

    ASSERT_TRUE(Install({testsvc::CertificateDesk::ToAnswer(issued)}, options));

    EXPECT_TRUE(OnToken(issued.der));
    EXPECT_EQ(bed.KeyObjectsOf(token, fresh), 2);
    if (c.oldOnToken) {
      EXPECT_EQ(OnToken(testpki::ToDer(old.certificate.get())), !c.oldGoes);
      EXPECT_EQ(bed.KeyObjectsOf(token, old), c.oldGoes ? 0 : 2);
    }
  }
  EXPECT_EQ(Reported().size(), std::size(cases));
}

// The same certificate stored twice is one certificate: it is the one meant, and goes.
TEST_F(IssuedInstallationTest, AReplacedCertificateStoredTwiceIsOneCertificate) {
  const auto old = AddCertifiedKeyPair("C1", "0a09");
  bed.AddCertificate(token, old.certificate.get(), {.containerName = "C1", .id = old.id});
  InstallationOptions options = WithoutCheckOrSigning();
  options.replaced = {L"", L"0a09", true};
  const testsvc::IssuedCertificate issued = IssueFor(FreshKey("C2"), 69);

  ASSERT_TRUE(Install({testsvc::CertificateDesk::ToAnswer(issued)}, options));

  EXPECT_EQ(CertificatesOnToken(), (std::vector<std::string>{issued.der}));
  EXPECT_EQ(KeyContainersOnToken(CKO_PRIVATE_KEY), (std::vector<std::string>{"C2"}));
}

}  // namespace
}  // namespace synctest
