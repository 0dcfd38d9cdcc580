// The certificate the service means, for each kind of caller: by thumbprint, else by serial among the
// issuers meant; and how the service's caName names an issuer. Certificates made here; no token.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flows/certificate_meant.h"
#include "flows/issuers_meant.h"
#include "platform/text_convert.h"
#include "testbed/pki/test_pki.h"
#include "tests/support/test_log.h"
#include "tests/support/test_settings.h"
#include "token/cert_names.h"

namespace {

class CertificateMeantTest : public testing::Test {
 protected:
  // A certificate of the issuer with that serial, told apart from others by its common name.
  TokenCertificate Certificate(const testpki::TestCa& issuer, const std::string& serialHex, const std::string& name) {
    testpki::CertificateOptions options;
    options.serialHex = serialHex;
    const std::string der = testpki::ToDer(issuer.Issue(key.get(), {{"CN", name}}, options).get());
    return TokenCertificate{std::wstring(name.begin(), name.end()), CertContext::FromEncoded(der), L""};
  }
  static TokenCertificate Copy(const TokenCertificate& entry) {
    return TokenCertificate{entry.commonName, entry.certificate->Share(), entry.containerName};
  }
  static std::vector<std::wstring> Names(const std::vector<const TokenCertificate*>& named) {
    std::vector<std::wstring> names;
    for (const TokenCertificate* entry : named) names.push_back(entry->commonName);
    return names;
  }
  static IssuersMeantSource Given(const IssuersMeant& meant) {
    return [meant] { return meant; };
  }
  static std::wstring ThumbprintOf(const TokenCertificate& entry) {
    return Utf8ToWide(GetCertThumbprint(entry.certificate->der()));
  }

  testing_support::TestEnvironment environment;  // a log of the test's own
  ossl::PKey key = testpki::MakeRsaKey(1024);
  testpki::TestCa serviceCa{"ZEL Demo CA", 1024};
  testpki::TestCa otherCa{"KW Other CA", 1024};
  testpki::TestCa secondServiceCa{"ZEL Second CA", 1024};
  // Another authority's CA that took the service CA's common name.
  testpki::TestCa namesakeCa{{{"C", "XX"}, {"O", "Other"}, {"CN", "ZEL Demo CA"}}, 1024};
};

// Each row: the token's certificates, the issuers meant, and what a renewal (one certificate) and a
// revocation (every certificate of the one issuer meant) take by the serial "0a01", named alone or with
// a thumbprint that no certificate has.
TEST_F(CertificateMeantTest, TheCertificateTheServiceMeansForARenewalAndARevocation) {
  struct Holding {
    const testpki::TestCa* issuer;
    std::string serialHex;
    std::string name;
  };
  enum class Meant { Unknown, CaNames, ExactIssuerAndCaNames };
  struct Case {
    const char* name;
    std::vector<Holding> holdings;
    Meant meant;
    std::wstring renewed;  // empty: none
    std::vector<std::wstring> revoked;
    bool staleThumbprint = false;  // named by a thumbprint no certificate has too
  };
  const Case cases[] = {
      {"one certificate of the issuer meant", {{&serviceCa, "0a01", "A"}, {&serviceCa, "0b01", "B"}}, Meant::CaNames,
       L"A", {L"A"}},
      {"in upper case too", {{&serviceCa, "0A01", "A"}}, Meant::CaNames, L"A", {L"A"}},
      {"one certificate of another issuer only", {{&otherCa, "0a01", "S"}}, Meant::CaNames, L"", {}},
      {"certificates of two issuers, one meant",
       {{&otherCa, "0a01", "S"}, {&serviceCa, "0a01", "A"}, {&otherCa, "0a02", "T"}}, Meant::CaNames, L"A", {L"A"}},
      {"two different certificates of the issuer meant", {{&serviceCa, "0a01", "A"}, {&serviceCa, "0a01", "A2"}},
       Meant::CaNames, L"", {L"A", L"A2"}},
      {"certificates of two issuers meant", {{&serviceCa, "0a01", "A"}, {&secondServiceCa, "0a01", "D"}},
       Meant::CaNames, L"", {}},
      {"on no certificate", {{&serviceCa, "0b01", "B"}}, Meant::CaNames, L"", {}},
      {"the service's CAs not learned, two issuers", {{&otherCa, "0a01", "S"}, {&serviceCa, "0a01", "A"}},
       Meant::Unknown, L"", {}},
      {"the service's CAs not learned, two of one issuer", {{&serviceCa, "0a01", "A"}, {&serviceCa, "0a01", "A2"}},
       Meant::Unknown, L"", {}},
      // A serial names nothing on a guess: not even the one certificate that carries it.
      {"the service's CAs not learned, one certificate", {{&otherCa, "0a01", "S"}, {&serviceCa, "0b01", "B"}},
       Meant::Unknown, L"", {}},
      {"the service's CAs not learned, one certificate of the service's CA", {{&serviceCa, "0a01", "A"}},
       Meant::Unknown, L"", {}},
      // An exact issuer before a name: a CA of another authority with the service CA's common name.
      {"a namesake CA's certificate, the exact issuer and the caNames known", {{&namesakeCa, "0a01", "N"}},
       Meant::ExactIssuerAndCaNames, L"", {}},
      {"the service's CA's certificate beside a namesake's, the exact issuer and the caNames known",
       {{&namesakeCa, "0a01", "N"}, {&serviceCa, "0a01", "A"}}, Meant::ExactIssuerAndCaNames, L"A", {L"A"}},
      // Only caNames known: a caName that names two different issuers of the token names neither.
      {"a namesake CA's certificate beside the service's CA's, caNames alone",
       {{&serviceCa, "0b01", "B"}, {&namesakeCa, "0a01", "N"}}, Meant::CaNames, L"", {}},
      // A thumbprint no certificate has leaves the serial to name it, by the same rule.
      {"a stale thumbprint", {{&otherCa, "0a01", "S"}, {&serviceCa, "0a01", "A"}}, Meant::CaNames, L"A", {L"A"}, true},
  };
  const std::vector<std::wstring> caNames = {L"ZEL Demo CA", L"ZEL Second CA"};
  const std::string serviceCaName = IssuersMeant::IssuerOf(serviceCa.certificate()).names.front();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TokenCertificate> onToken;
    for (const Holding& holding : c.holdings) {
      onToken.push_back(Certificate(*holding.issuer, holding.serialHex, holding.name));
    }
    const CertificateNaming naming{c.staleThumbprint ? L"00112233445566778899AABBCCDDEEFF00112233" : L"", L"0a01"};
    IssuersMeant meant;
    if (c.meant == Meant::CaNames || c.meant == Meant::ExactIssuerAndCaNames) meant.caNames = caNames;
    if (c.meant == Meant::ExactIssuerAndCaNames) meant.names = {serviceCaName};

    const TokenCertificate* renewed = CertificateMeant(onToken, naming, Given(meant));
    EXPECT_EQ(renewed != nullptr ? renewed->commonName : L"", c.renewed);
    EXPECT_EQ(Names(CertificatesMeant(onToken, naming, Given(meant), SerialReach::EveryCertificateOfTheIssuer)),
              c.revoked);
  }
}

// The log says why a name names nothing. Each row: the token's certificates, the name and the issuers
// meant, and the one line that says why, for a renewal (one certificate) and a revocation alike unless
// the row says otherwise.
TEST_F(CertificateMeantTest, TheLogSaysWhyANameNamesNothing) {
  struct Holding {
    const testpki::TestCa* issuer;
    std::string serialHex;
    std::string name;
  };
  struct Case {
    const char* name;
    std::vector<Holding> holdings;
    CertificateNaming naming;
    IssuersMeant meant;
    std::string why;
    bool revocationToo = true;  // a revocation takes nothing either, for the same reason
  };
  const IssuersMeant byCaNames{{}, {L"ZEL Demo CA", L"ZEL Second CA"}};
  const Case cases[] = {
      {"the service's CAs not learned", {{&serviceCa, "0a01", "A"}}, {L"", L"0a01"}, IssuersMeant{},
       "Serial number 0a01 names no certificate: the service's CAs are not known"},
      {"a caName that names two issuers", {{&serviceCa, "0b01", "B"}, {&namesakeCa, "0a01", "N"}}, {L"", L"0a01"},
       IssuersMeant{{}, {L"ZEL Demo CA"}},
       "The service's CA name \"ZEL Demo CA\" names 2 different issuers of the certificates at hand: it names none"},
      {"another issuer's certificate alone", {{&otherCa, "0a01", "S"}}, {L"", L"0a01"}, byCaNames,
       "Serial number 0a01 is on no certificate of the issuer meant: none is taken"},
      {"on no certificate", {{&serviceCa, "0b01", "B"}}, {L"", L"0a01"}, byCaNames,
       "Serial number 0a01 is on no certificate of the token"},
      {"certificates of two issuers meant", {{&serviceCa, "0a01", "A"}, {&secondServiceCa, "0a01", "D"}},
       {L"", L"0a01"}, byCaNames, "Serial number 0a01 is on certificates of 2 issuers meant: none is taken"},
      {"two different certificates of the issuer meant", {{&serviceCa, "0a01", "A"}, {&serviceCa, "0a01", "A2"}},
       {L"", L"0a01"}, byCaNames, "Serial number 0a01 is on 2 different certificates of the issuer meant: none is taken",
       false},
      {"a thumbprint on no certificate, no serial", {{&serviceCa, "0a01", "A"}}, {L"AA11", L""}, IssuersMeant{},
       "Thumbprint AA11 is on no certificate of the token"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TokenCertificate> onToken;
    for (const Holding& holding : c.holdings) {
      onToken.push_back(Certificate(*holding.issuer, holding.serialHex, holding.name));
    }
    const std::size_t logStart = testing_support::TodayLogSize();
    EXPECT_EQ(CertificateMeant(onToken, c.naming, Given(c.meant)), nullptr);
    const std::string said = testing_support::TodayLogTextFrom(logStart);
    EXPECT_NE(said.find(c.why), std::string::npos) << said;
    EXPECT_EQ(said.find("none is taken"), said.rfind("none is taken")) << "one reason given: " << said;
    if (c.revocationToo) {
      EXPECT_TRUE(CertificatesMeant(onToken, c.naming, Given(c.meant), SerialReach::EveryCertificateOfTheIssuer).empty());
    }
  }
}

// The service's CAs are learned only when a serial has to name the certificate.
TEST_F(CertificateMeantTest, TheIssuersMeantAreAskedForOnlyWhenASerialHasToNameTheCertificate) {
  std::vector<TokenCertificate> onToken;
  onToken.push_back(Certificate(serviceCa, "0a01", "A"));
  int asked = 0;
  const IssuersMeantSource counting = [&asked] {
    ++asked;
    return IssuersMeant{{}, {L"ZEL Demo CA"}};
  };
  EXPECT_EQ(CertificateMeant(onToken, {ThumbprintOf(onToken[0]), L"0a01"}, counting), &onToken[0]);
  EXPECT_EQ(CertificateMeant(onToken, {L"", L"0c01"}, counting), nullptr);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(CertificateMeant(onToken, {L"", L"0a01"}, counting), &onToken[0]);
  EXPECT_EQ(asked, 1);
}

// The same certificate stored twice is one certificate: a renewal takes it, a revocation names it once.
TEST_F(CertificateMeantTest, TheSameCertificateStoredTwiceIsOne) {
  std::vector<TokenCertificate> onToken;
  onToken.push_back(Certificate(serviceCa, "0a01", "A"));
  onToken.push_back(Copy(onToken[0]));
  const IssuersMeant meant{{}, {L"ZEL Demo CA"}};
  EXPECT_EQ(CertificateMeant(onToken, {L"", L"0a01"}, Given(meant)), &onToken[0]);
  EXPECT_EQ(CertificatesMeant(onToken, {L"", L"0a01"}, Given(meant), SerialReach::EveryCertificateOfTheIssuer),
            std::vector<const TokenCertificate*>{&onToken[0]});
}

TEST_F(CertificateMeantTest, ACaNameNamesAnIssuerByItsCommonNameOrItsWholeNameText) {
  const ossl::X509NamePtr issuer = testpki::MakeName({{"C", "VN"}, {"O", "ZEL"}, {"CN", "ZEL Demo CA"}});
  struct Case {
    const wchar_t* caName;
    bool names;
  };
  const Case cases[] = {
      {L"ZEL Demo CA", true},
      {L"  zel demo ca\t", true},
      {L"CN=ZEL Demo CA, O=ZEL, C=VN", true},
      {L" cn=zel demo CA, o=zel, c=vn ", true},
      {L"C=VN, O=ZEL, CN=ZEL Demo CA", false},  // the encoded order is not the text form
      {L"ZEL", false},                          // another attribute
      {L"ZEL Demo", false},
      {L"ZEL Demo CA 2", false},
      {L"", false},
      {L"   ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaNameNamesIssuer(c.caName, issuer.get()), c.names) << "\"" << c.caName << "\"";
  }
}

TEST_F(CertificateMeantTest, TheServicesCasComeFromItsProfileSetsAndItsDeliveredCertificates) {
  ws::CertificationProfilesAndCAs profiles;
  profiles.certificationProfiles.resize(4);
  profiles.certificationProfiles[0].caName = L"ZEL Demo CA";
  profiles.certificationProfiles[1].caName = L"  ";
  profiles.certificationProfiles[3].caName = L"ZEL Second CA";
  EXPECT_EQ(CaNamesOf(profiles), (std::vector<std::wstring>{L"ZEL Demo CA", L"ZEL Second CA"}));

  const auto pem = [this](const testpki::TestCa& issuer, const std::string& name) {
    const std::string text = testpki::ToPem(issuer.Issue(key.get(), {{"CN", name}}).get());
    return std::wstring(text.begin(), text.end());
  };
  std::vector<ws::CertificateRequest> requests(4);
  requests[0].certificate = pem(serviceCa, "A");
  requests[1].certificate = L" \r\n";
  requests[2].certificate = pem(serviceCa, "B");
  const IssuersMeant delivered{IssuersOfDelivered(requests), {L"ZEL Demo CA"}};
  EXPECT_EQ(delivered.names.size(), 1u);
  const X509_NAME* service = X509_get_subject_name(serviceCa.certificate());
  const X509_NAME* namesake = X509_get_subject_name(namesakeCa.certificate());
  const X509_NAME* other = X509_get_subject_name(otherCa.certificate());
  const std::vector<const X509_NAME*> issuers = {namesake, other, service};
  // The exact name alone: the caName widens nothing.
  EXPECT_EQ(delivered.AmongIssuers(issuers), std::vector<const X509_NAME*>{service});
}

}  // namespace
