// The certificate the service means, for each kind of caller: by thumbprint alone, else by serial among
// the issuers meant; and the service's CAs as its answers show them. Certificates made here; no token.
#include <cwctype>
#include <initializer_list>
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

constexpr wchar_t kStaleThumbprint[] = L"00112233445566778899AABBCCDDEEFF00112233";

class CertificateMeantTest : public testing::Test {
 protected:
  struct Holding {
    const testpki::TestCa* issuer;
    std::string serialHex;
    std::string name;
  };
  // How a row names the certificate besides the serial "0a01".
  enum class Thumbprint { None, Stale, OfTheFirst };

  // A certificate of the issuer with that serial, told apart from others by its common name.
  TokenCertificate Certificate(const testpki::TestCa& issuer, const std::string& serialHex, const std::string& name) {
    testpki::CertificateOptions options;
    options.serialHex = serialHex;
    const std::string der = testpki::ToDer(issuer.Issue(key.get(), {{"CN", name}}, options).get());
    return TokenCertificate{std::wstring(name.begin(), name.end()), CertContext::FromEncoded(der), L""};
  }
  std::vector<TokenCertificate> Certificates(const std::vector<Holding>& holdings) {
    std::vector<TokenCertificate> onToken;
    for (const Holding& holding : holdings) {
      onToken.push_back(Certificate(*holding.issuer, holding.serialHex, holding.name));
    }
    return onToken;
  }
  static TokenCertificate Copy(const TokenCertificate& entry) {
    return TokenCertificate{entry.commonName, entry.certificate->Share(), entry.containerName};
  }
  static std::vector<std::wstring> Names(const std::vector<const TokenCertificate*>& named) {
    std::vector<std::wstring> names;
    for (const TokenCertificate* entry : named) names.push_back(entry->commonName);
    return names;
  }
  static std::wstring NameOf(const TokenCertificate* named) { return named != nullptr ? named->commonName : L""; }
  static IssuersMeantSource Given(const IssuersMeant& meant) {
    return [meant] { return meant; };
  }
  static std::wstring ThumbprintOf(const TokenCertificate& entry) {
    return Utf8ToWide(GetCertThumbprint(entry.certificate->der()));
  }
  static CertificateNaming Naming(const std::vector<TokenCertificate>& onToken, Thumbprint thumbprint) {
    switch (thumbprint) {
      case Thumbprint::None:
        return {L"", L"0a01"};
      case Thumbprint::Stale:
        return {kStaleThumbprint, L"0a01"};
      case Thumbprint::OfTheFirst:
        return {ThumbprintOf(onToken.front()), L"0a01"};
    }
    return {};
  }
  IssuersMeant Exactly(std::initializer_list<const testpki::TestCa*> issuers) const {
    IssuersMeant meant;
    for (const testpki::TestCa* issuer : issuers) meant.Add(X509_get_subject_name(issuer->certificate()));
    return meant;
  }

  testing_support::TestEnvironment environment;  // a log of the test's own
  ossl::PKey key = testpki::MakeRsaKey(1024);
  testpki::TestCa serviceCa{"ZEL Demo CA", 1024};
  testpki::TestCa otherCa{"KW Other CA", 1024};
  testpki::TestCa secondServiceCa{"ZEL Second CA", 1024};
  // Another authority's CA that took the service CA's common name.
  testpki::TestCa namesakeCa{{{"C", "XX"}, {"O", "Other"}, {"CN", "ZEL Demo CA"}}, 1024};
};

// Each row: the token's certificates, the issuers meant, how the certificate is named besides its
// serial "0a01", and what a renewal (one certificate) and a revocation (every certificate of the one
// issuer meant) take.
TEST_F(CertificateMeantTest, TheCertificateTheServiceMeansForARenewalAndARevocation) {
  enum class Meant { Unknown, TheServicesCa, TwoServiceCas };
  struct Case {
    const char* name;
    std::vector<Holding> holdings;
    Meant meant;
    Thumbprint thumbprint;
    std::wstring renewed;  // empty: none
    std::vector<std::wstring> revoked;
  };
  const Case cases[] = {
      {"one certificate of the issuer meant", {{&serviceCa, "0a01", "A"}, {&serviceCa, "0b01", "B"}},
       Meant::TheServicesCa, Thumbprint::None, L"A", {L"A"}},
      {"in upper case too", {{&serviceCa, "0A01", "A"}}, Meant::TheServicesCa, Thumbprint::None, L"A", {L"A"}},
      {"one certificate of another issuer only", {{&otherCa, "0a01", "S"}}, Meant::TheServicesCa, Thumbprint::None,
       L"", {}},
      {"certificates of two issuers, one meant",
       {{&otherCa, "0a01", "S"}, {&serviceCa, "0a01", "A"}, {&otherCa, "0a02", "T"}}, Meant::TheServicesCa,
       Thumbprint::None, L"A", {L"A"}},
      {"two different certificates of the issuer meant", {{&serviceCa, "0a01", "A"}, {&serviceCa, "0a01", "A2"}},
       Meant::TheServicesCa, Thumbprint::None, L"", {L"A", L"A2"}},
      {"certificates of two issuers meant", {{&serviceCa, "0a01", "A"}, {&secondServiceCa, "0a01", "D"}},
       Meant::TwoServiceCas, Thumbprint::None, L"", {}},
      {"on no certificate", {{&serviceCa, "0b01", "B"}}, Meant::TheServicesCa, Thumbprint::None, L"", {}},
      // A serial names nothing on a guess: not even the one certificate that carries it.
      {"the service's CAs not learned, two issuers", {{&otherCa, "0a01", "S"}, {&serviceCa, "0a01", "A"}},
       Meant::Unknown, Thumbprint::None, L"", {}},
      {"the service's CAs not learned, one certificate of the service's CA", {{&serviceCa, "0a01", "A"}},
       Meant::Unknown, Thumbprint::None, L"", {}},
      // An issuer is its exact name: a CA of another authority with the service CA's common name is another.
      {"a namesake CA's certificate alone", {{&namesakeCa, "0a01", "N"}}, Meant::TheServicesCa, Thumbprint::None, L"",
       {}},
      {"a namesake CA's certificate beside the service's CA's", {{&namesakeCa, "0a01", "N"}, {&serviceCa, "0a01", "A"}},
       Meant::TheServicesCa, Thumbprint::None, L"A", {L"A"}},
      // A thumbprint is the certificate's exact name: the serial never stands in for it.
      {"a stale thumbprint beside the service's certificate with the serial",
       {{&otherCa, "0a01", "S"}, {&serviceCa, "0a01", "A"}}, Meant::TheServicesCa, Thumbprint::Stale, L"", {}},
      // A renewal that kept the serial left certificate B with the issuer and the serial of the one gone.
      {"a stale thumbprint beside a certificate that kept the serial", {{&serviceCa, "0a01", "B"}},
       Meant::TheServicesCa, Thumbprint::Stale, L"", {}},
      {"the thumbprint of a certificate with another serial", {{&serviceCa, "0b01", "B"}, {&serviceCa, "0a01", "A"}},
       Meant::TheServicesCa, Thumbprint::OfTheFirst, L"", {}},
      {"the thumbprint picks one of two certificates of the issuer with the serial",
       {{&serviceCa, "0a01", "A"}, {&serviceCa, "0a01", "A2"}}, Meant::TheServicesCa, Thumbprint::OfTheFirst, L"A",
       {L"A"}},
      {"the thumbprint of another issuer's certificate, the service's CAs not learned",
       {{&otherCa, "0a01", "S"}, {&serviceCa, "0a01", "A"}}, Meant::Unknown, Thumbprint::OfTheFirst, L"S", {L"S"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TokenCertificate> onToken = Certificates(c.holdings);
    const CertificateNaming naming = Naming(onToken, c.thumbprint);
    const IssuersMeant meant = c.meant == Meant::Unknown       ? IssuersMeant{}
                               : c.meant == Meant::TheServicesCa ? Exactly({&serviceCa})
                                                                 : Exactly({&serviceCa, &secondServiceCa});

    EXPECT_EQ(NameOf(CertificateMeant(onToken, naming, Given(meant))), c.renewed);
    EXPECT_EQ(Names(CertificatesMeant(onToken, naming, Given(meant), SerialReach::EveryCertificateOfTheIssuer)),
              c.revoked);
  }
}

// The log says why a name names nothing. Each row: the token's certificates, the name and the issuers
// meant, and the one line that says why, for a renewal (one certificate) and a revocation alike unless
// the row says otherwise.
TEST_F(CertificateMeantTest, TheLogSaysWhyANameNamesNothing) {
  struct Case {
    const char* name;
    std::vector<Holding> holdings;
    CertificateNaming naming;
    bool meant;  // the service's CA known
    std::string why;
    bool revocationToo = true;  // a revocation takes nothing either, for the same reason
  };
  const Case cases[] = {
      {"the service's CAs not learned", {{&serviceCa, "0a01", "A"}}, {L"", L"0a01"}, false,
       "Serial number 0a01 names no certificate: the service's CAs are not known"},
      {"another issuer's certificate alone", {{&otherCa, "0a01", "S"}}, {L"", L"0a01"}, true,
       "Serial number 0a01 is on no certificate of the issuer meant: none is taken"},
      {"a namesake CA's certificate alone", {{&namesakeCa, "0a01", "N"}}, {L"", L"0a01"}, true,
       "Serial number 0a01 is on no certificate of the issuer meant: none is taken"},
      {"on no certificate", {{&serviceCa, "0b01", "B"}}, {L"", L"0a01"}, true,
       "Serial number 0a01 is on no certificate of the token"},
      {"two different certificates of the issuer meant", {{&serviceCa, "0a01", "A"}, {&serviceCa, "0a01", "A2"}},
       {L"", L"0a01"}, true, "Serial number 0a01 is on 2 different certificates of the issuer meant: none is taken",
       false},
      {"a thumbprint on no certificate, no serial", {{&serviceCa, "0a01", "A"}}, {L"AA11", L""}, true,
       "Thumbprint AA11 is on no certificate of the token: none is taken"},
      {"a thumbprint on no certificate beside the serial", {{&serviceCa, "0a01", "A"}}, {L"AA11", L"0a01"}, true,
       "Thumbprint AA11 is on no certificate of the token: none is taken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TokenCertificate> onToken = Certificates(c.holdings);
    const IssuersMeant meant = c.meant ? Exactly({&serviceCa}) : IssuersMeant{};
    const std::size_t logStart = testing_support::TodayLogSize();
    EXPECT_EQ(CertificateMeant(onToken, c.naming, Given(meant)), nullptr);
    const std::string said = testing_support::TodayLogTextFrom(logStart);
    EXPECT_NE(said.find(c.why), std::string::npos) << said;
    EXPECT_EQ(said.find("none is taken"), said.rfind("none is taken")) << "one reason given: " << said;
    if (c.revocationToo) {
      EXPECT_TRUE(CertificatesMeant(onToken, c.naming, Given(meant), SerialReach::EveryCertificateOfTheIssuer).empty());
    }
  }

  const std::vector<TokenCertificate> onToken = Certificates({{&serviceCa, "0b01", "B"}});
  const std::size_t logStart = testing_support::TodayLogSize();
  EXPECT_EQ(CertificateMeant(onToken, {ThumbprintOf(onToken[0]), L"0a01"}, Given(IssuersMeant{})), nullptr);
  EXPECT_NE(testing_support::TodayLogTextFrom(logStart)
                .find("names a certificate whose serial number is not 0a01: none is taken"),
            std::string::npos);
}

// The service's CAs are learned only when a serial has to name the certificate: never beside a
// thumbprint, which names alone.
TEST_F(CertificateMeantTest, TheIssuersMeantAreAskedForOnlyWhenASerialHasToNameTheCertificate) {
  const std::vector<TokenCertificate> onToken = Certificates({{&serviceCa, "0a01", "A"}});
  int asked = 0;
  const IssuersMeantSource counting = [this, &asked] {
    ++asked;
    return Exactly({&serviceCa});
  };
  EXPECT_EQ(CertificateMeant(onToken, {ThumbprintOf(onToken[0]), L"0a01"}, counting), &onToken[0]);
  EXPECT_EQ(CertificateMeant(onToken, {kStaleThumbprint, L"0a01"}, counting), nullptr);
  EXPECT_EQ(CertificateMeant(onToken, {L"", L"0c01"}, counting), nullptr);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(CertificateMeant(onToken, {L"", L"0a01"}, counting), &onToken[0]);
  EXPECT_EQ(asked, 1);
}

// The same certificate stored twice is one certificate: a renewal takes it, a revocation names it once.
TEST_F(CertificateMeantTest, TheSameCertificateStoredTwiceIsOne) {
  std::vector<TokenCertificate> onToken = Certificates({{&serviceCa, "0a01", "A"}});
  onToken.push_back(Copy(onToken[0]));
  const IssuersMeant meant = Exactly({&serviceCa});
  EXPECT_EQ(CertificateMeant(onToken, {L"", L"0a01"}, Given(meant)), &onToken[0]);
  EXPECT_EQ(CertificatesMeant(onToken, {L"", L"0a01"}, Given(meant), SerialReach::EveryCertificateOfTheIssuer),
            std::vector<const TokenCertificate*>{&onToken[0]});
}

// The service's CAs are the exact issuers of what it delivers and of what its own records list; the
// caName of its profile sets, which a CA of another authority may share, names none of them. A record
// lists a certificate by its whole thumbprint: one without a thumbprint, or with an empty one, or with a
// part of one, or with more digits after one, lists none.
TEST_F(CertificateMeantTest, TheServicesCasAreTheIssuersOfWhatItDeliversAndOfWhatItsRecordsList) {
  const auto pem = [this](const testpki::TestCa& issuer, const std::string& name) {
    const std::string text = testpki::ToPem(issuer.Issue(key.get(), {{"CN", name}}).get());
    return std::wstring(text.begin(), text.end());
  };
  std::vector<ws::CertificateRequest> queued(4);
  queued[0].certificate = pem(serviceCa, "A");
  queued[1].certificate = L" \r\n";
  queued[2].certificate = pem(serviceCa, "B");
  const std::vector<TokenCertificate> atHand =
      Certificates({{&namesakeCa, "0a01", "N"}, {&secondServiceCa, "0a02", "D"}, {&otherCa, "0a03", "S"}});
  std::vector<ws::CertificateInfo> records(6);
  records[0].thumbprint = ThumbprintOf(atHand[1]);
  for (wchar_t& c : *records[0].thumbprint) c = static_cast<wchar_t>(std::towlower(c));
  records[1].serialNumber = L"0a01";
  records[2].thumbprint = kStaleThumbprint;
  records[3].thumbprint = L"";
  records[4].thumbprint = ThumbprintOf(atHand[0]).substr(0, 20);
  records[5].thumbprint = ThumbprintOf(atHand[2]) + L"00";

  const IssuersMeant shown = ServiceCasShown(queued, atHand, records);

  EXPECT_EQ(shown, Exactly({&serviceCa, &secondServiceCa}));
  EXPECT_FALSE(shown.Includes(X509_get_subject_name(namesakeCa.certificate())));
  EXPECT_FALSE(ServiceCasShown({}, atHand, {}).Known());
}

}  // namespace
