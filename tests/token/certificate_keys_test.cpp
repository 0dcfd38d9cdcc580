// Which keys leave the token with a certificate: only those whose public value shows they are its key,
// whatever CKA_IDs other tools wrote and whatever key types they put beside the program's RSA keys.
#include <optional>
#include <set>
#include <string>

#include "platform/cert_context.h"
#include "testbed/token/fixture/softhsm_access.h"
#include "testbed/token/fixture/token_objects.h"
#include "tests/token/token_layer_test.h"
#include "token/certificate_keys.h"

namespace {

constexpr char kIdB[] = "\x02";

// Keys made once for the file: making them takes longer than a test.
struct Keys {
  ossl::PKey rsaB = testpki::MakeRsaKey(1024);
  ossl::PKey rsaY = testpki::MakeRsaKey(1024);
  ossl::PKey ecZ = testpki::MakeEcKey();
  ossl::PKey ecZ2 = testpki::MakeEcKey();
  ossl::PKey ecLone = testpki::MakeEcKey("P-384");
};
const Keys& SharedKeys() {
  static const Keys keys;
  return keys;
}

class CertificateKeysTest : public LoggedInTokenTest {
 protected:
  // A key pair written as a tool writes one: no container name, the CKA_ID given; its certificate, when
  // it has one, with the CKA_ID given for it.
  ossl::X509Ptr AddPair(EVP_PKEY* key, const std::string& id, const char* commonName,
                        std::optional<std::string> certificateId) {
    bed.AddKeyPair(token, {.id = id, .key = key, .withCertificate = false});
    if (!certificateId) return nullptr;
    ossl::X509Ptr certificate = bed.ca().Issue(key, {{"CN", commonName}});
    bed.AddCertificate(token, certificate.get(), {.id = *certificateId});
    return certificate;
  }

  bool Delete(const X509* certificate) {
    const CertContextPtr context = CertContext::FromEncoded(testpki::ToDer(certificate));
    return context && P11DeleteCertificateWithKeys(*context);
  }

  // The public values of the keys and the common names of the certificates left on the token.
  struct Left {
    std::multiset<std::string> privateKeys;
    std::multiset<std::string> publicKeys;
    std::multiset<std::string> certificates;
  };
  Left LeftOnToken() const {
    Left left;
    for (const tokenbed::ObjectView& view : bed.Objects(token)) {
      if (view.objectClass == CKO_PRIVATE_KEY) left.privateKeys.insert(view.publicValue);
      if (view.objectClass == CKO_PUBLIC_KEY) left.publicKeys.insert(view.publicValue);
      if (view.objectClass == CKO_CERTIFICATE) left.certificates.insert(CommonName(view.value));
    }
    return left;
  }

  static std::string CommonName(const std::string& der) {
    const ossl::X509Ptr certificate = testpki::CertificateFromDer(der);
    char name[64] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(certificate.get()), NID_commonName, name, sizeof name);
    return name;
  }

  static std::string Value(const ossl::PKey& key) { return tokenbed::PublicValue(key.get()); }
};

// RSA key B and its certificate (CKA_ID 02); an EC key pair Z with the same CKA_ID whose certificate
// carries CKA_ID 05.
TEST_F(CertificateKeysTest, KeysSharingACkaIdGoOnlyWithTheCertificateOfTheirOwnPublicValue) {
  const Keys& keys = SharedKeys();
  const ossl::X509Ptr b = AddPair(keys.rsaB.get(), kIdB, "B", kIdB);
  const ossl::X509Ptr z = AddPair(keys.ecZ.get(), kIdB, "Z", "\x05");

  ASSERT_TRUE(Delete(b.get()));
  Left left = LeftOnToken();
  EXPECT_EQ(left.privateKeys, std::multiset<std::string>{Value(keys.ecZ)});
  EXPECT_EQ(left.publicKeys, std::multiset<std::string>{Value(keys.ecZ)});
  EXPECT_EQ(left.certificates, std::multiset<std::string>{"Z"});

  // Z's private key keeps no point: it is known by the one public key object it pairs with.
  ASSERT_TRUE(Delete(z.get()));
  left = LeftOnToken();
  EXPECT_TRUE(left.privateKeys.empty());
  EXPECT_TRUE(left.publicKeys.empty());
  EXPECT_TRUE(left.certificates.empty());
}

TEST_F(CertificateKeysTest, AKeyOfAnotherTypeWithTheCertificatesCkaIdStays) {
  const Keys& keys = SharedKeys();
  const ossl::X509Ptr b = AddPair(keys.rsaB.get(), kIdB, "B", kIdB);
  AddPair(keys.ecLone.get(), kIdB, "", std::nullopt);

  ASSERT_TRUE(Delete(b.get()));
  const Left left = LeftOnToken();
  EXPECT_EQ(left.privateKeys, std::multiset<std::string>{Value(keys.ecLone)});
  EXPECT_EQ(left.publicKeys, std::multiset<std::string>{Value(keys.ecLone)});
  EXPECT_EQ(LogCount("stays"), 0) << "a key of another type is known not to be the certificate's";
}

// Two EC key pairs on one curve with one CKA_ID: neither private key can be paired with its public key,
// so neither is known, and neither goes.
TEST_F(CertificateKeysTest, APrivateKeyThatCannotBePairedStaysAndTheLogSaysWhy) {
  const Keys& keys = SharedKeys();
  const ossl::X509Ptr z = AddPair(keys.ecZ.get(), kIdB, "Z", "\x05");
  AddPair(keys.ecZ2.get(), kIdB, "Z2", "\x06");

  ASSERT_TRUE(Delete(z.get()));
  const Left left = LeftOnToken();
  EXPECT_EQ(left.privateKeys, (std::multiset<std::string>{Value(keys.ecZ), Value(keys.ecZ2)}));
  EXPECT_EQ(left.publicKeys, std::multiset<std::string>{Value(keys.ecZ2)}) << "Z's public key shows its point";
  EXPECT_EQ(left.certificates, std::multiset<std::string>{"Z2"});
  EXPECT_EQ(LogCount("The private key with CKA_ID 02 stays: it keeps no point, and no one public key object "
                     "pairs with it"),
            2);
}

// A public key object left from an older key (Z's) beside a newer private key (Z2's) of the same CKA_ID
// and curve: the two are not one key pair, and deleting Z's certificate leaves the private key.
TEST_F(CertificateKeysTest, APublicKeyObjectOfAnotherKeyIsNoPairForAPrivateKey) {
  const Keys& keys = SharedKeys();
  bed.AddKeyPair(token, {.id = kIdB, .key = keys.ecZ2.get(), .withPublicKey = false, .withCertificate = false});
  {
    const tokenbed::SoftHsmAccess softhsm;
    const tokenbed::SoftHsmSession session(softhsm, softhsm.SlotOf(token.serial),
                                           tokenbed::SoftHsmSession::Login{CKU_USER, token.userPin});
    tokenbed::ImportPublicKey(softhsm.functions(), session.handle(), keys.ecZ.get(), {kIdB, ""}, "");
  }
  const ossl::X509Ptr z = bed.ca().Issue(keys.ecZ.get(), {{"CN", "Z"}});
  bed.AddCertificate(token, z.get(), {.id = "\x05"});

  ASSERT_TRUE(Delete(z.get()));
  const Left left = LeftOnToken();
  EXPECT_EQ(left.privateKeys, std::multiset<std::string>{Value(keys.ecZ2)});
  EXPECT_TRUE(left.publicKeys.empty()) << "Z's public key shows its point";
  EXPECT_EQ(LogCount("The private key with CKA_ID 02 stays: it is not shown to be one key pair with the public key "
                     "object of its CKA_ID"),
            1);
}

// The same RSA key under two CKA_IDs (two tools each wrote it): the certificate's key goes in both
// places, as the public value says, while another certificate's key with the first CKA_ID stays.
TEST_F(CertificateKeysTest, TheCertificatesKeyGoesUnderWhateverCkaIdItWasWritten) {
  const Keys& keys = SharedKeys();
  const ossl::X509Ptr b = AddPair(keys.rsaB.get(), kIdB, "B", kIdB);
  bed.AddKeyPair(token, {.id = "\x07", .key = keys.rsaB.get(), .withCertificate = false});
  AddPair(keys.rsaY.get(), kIdB, "Y", "\x06");

  ASSERT_TRUE(Delete(b.get()));
  const Left left = LeftOnToken();
  EXPECT_EQ(left.privateKeys, std::multiset<std::string>{Value(keys.rsaY)});
  EXPECT_EQ(left.publicKeys, std::multiset<std::string>{Value(keys.rsaY)});
  EXPECT_EQ(left.certificates, std::multiset<std::string>{"Y"});
}

}  // namespace
