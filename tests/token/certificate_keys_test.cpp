// Which keys leave the token with a certificate: only those whose public value shows they are its key,
// whatever CKA_IDs other tools wrote and whatever key types they put beside the program's RSA keys.
#include <functional>
#include <map>
#include <ostream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include <openssl/core_names.h>

#include "platform/cert_context.h"
#include "testbed/token/fixture/softhsm_access.h"
#include "testbed/token/fixture/token_objects.h"
#include "tests/token/token_layer_test.h"
#include "token/certificate_keys.h"
#include "token/token_keys.h"

namespace {

constexpr char kIdB[] = "\x02";
constexpr char kIdZ[] = "\x03";

// Keys made once for the file: making them takes longer than a test.
struct Keys {
  ossl::PKey rsaB = testpki::MakeRsaKey(1024);
  ossl::PKey rsaBWithExponent3 = RsaPublicKey(tokenbed::RsaModulus(rsaB.get()), "\x03");  // public half only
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

  // Writes an object straight into SoftHSM2, as another tool would.
  void Write(tokenbed::AttributeTemplate objectTemplate) const {
    const tokenbed::SoftHsmAccess softhsm;
    const tokenbed::SoftHsmSession session(softhsm, softhsm.SlotOf(token.serial),
                                           tokenbed::SoftHsmSession::Login{CKU_USER, token.userPin});
    tokenbed::CreateObject(softhsm.functions(), session.handle(), objectTemplate);
  }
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
  Write(tokenbed::PublicKeyTemplate(keys.ecZ.get(), {kIdB, ""}, ""));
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

// Keys and certificates that tools wrote in ways of their own. Each case fills a fresh token, deletes
// one certificate and looks at what is left: keys by name (B: RSA; Z, Z2: EC), certificates by common
// name.

// B's public key (its modulus and exponent) as a certificate restricted to RSASSA-PSS signatures holds
// it; OpenSSL gives no answer when asked whether that equals the plain RSA key.
ossl::PKey AsRsaPss(EVP_PKEY* rsa) {
  OSSL_PARAM* raw = nullptr;
  if (EVP_PKEY_todata(rsa, EVP_PKEY_PUBLIC_KEY, &raw) != 1) throw std::runtime_error("RSA key parameters");
  const std::unique_ptr<OSSL_PARAM, ossl::Deleter<OSSL_PARAM_free>> params(raw);
  const ossl::PKeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA-PSS", nullptr));
  EVP_PKEY* pss = nullptr;
  if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &pss, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
    throw std::runtime_error("RSA-PSS key");
  }
  return ossl::PKey(pss);
}

std::string SubjectPublicKeyInfo(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  const int length = i2d_PUBKEY(key, &der);
  if (length <= 0) throw std::runtime_error("SubjectPublicKeyInfo");
  std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

class WrittenKeysTest;

struct WrittenKeysCase {
  const char* name;
  std::function<void(WrittenKeysTest&)> fill;
  const char* deleted;  // common name of the certificate deleted
  std::multiset<std::string> privateKeysLeft;
  std::multiset<std::string> publicKeysLeft;
  std::multiset<std::string> certificatesLeft;
  const char* logged;  // the "stays" line expected once; null: no key is said to stay
};

void PrintTo(const WrittenKeysCase& c, std::ostream* out) { *out << c.name; }

class WrittenKeysTest : public CertificateKeysTest, public ::testing::WithParamInterface<WrittenKeysCase> {
 public:
  void AddB() { AddPair(SharedKeys().rsaB.get(), kIdB, "", std::nullopt); }

  void AddCertificate(EVP_PKEY* key, const std::string& id, const std::string& commonName) {
    Keep(bed.ca().Issue(key, {{"CN", commonName}}), id);
  }

  // A certificate for B whose SubjectPublicKeyInfo names RSAES-OAEP, which OpenSSL does not read: its
  // public key is B's, but no comparison says so.
  void AddUnreadableCertificateOfB(const std::string& commonName) {
    ossl::X509Ptr certificate = bed.ca().Issue(SharedKeys().rsaB.get(), {{"CN", commonName}});
    X509_PUBKEY* spki = X509_get_X509_PUBKEY(certificate.get());
    const unsigned char* bits = nullptr;
    int length = 0;
    X509_PUBKEY_get0_param(nullptr, &bits, &length, nullptr, spki);
    auto* copy = static_cast<unsigned char*>(OPENSSL_memdup(bits, static_cast<std::size_t>(length)));
    if (copy == nullptr || X509_PUBKEY_set0_param(spki, OBJ_nid2obj(NID_rsaesOaep), V_ASN1_UNDEF, nullptr, copy,
                                                  length) != 1) {
      throw std::runtime_error("RSAES-OAEP public key");
    }
    if (X509_sign(certificate.get(), bed.ca().key(), EVP_sha256()) <= 0) throw std::runtime_error("signature");
    Keep(std::move(certificate), kIdB);
  }

  // A public key object alone, as one left from another key.
  void AddPublicKey(EVP_PKEY* key, const std::string& id) { Write(tokenbed::PublicKeyTemplate(key, {id, ""}, "")); }

  // Z2's key pair and certificate with CKA_ID 06.
  void AddZ2() {
    AddPair(SharedKeys().ecZ2.get(), "\x06", "Z2", std::nullopt);
    AddCertificate(SharedKeys().ecZ2.get(), "\x06", "Z2");
  }

  // An EC private key (CKA_ID 03, no public key object) whose CKA_PUBLIC_KEY_INFO states a public key.
  void AddEcPrivateKey(EVP_PKEY* key, EVP_PKEY* statedPublicKey) {
    tokenbed::AttributeTemplate privateKey = tokenbed::PrivateKeyTemplate(key, {kIdZ, ""}, "");
    privateKey.Bytes(CKA_PUBLIC_KEY_INFO, SubjectPublicKeyInfo(statedPublicKey));
    Write(std::move(privateKey));
  }

  // B's private key written without its public exponent (a private key need not keep it), with its
  // public key object and certificate.
  void AddBWithoutPublicExponent() {
    EVP_PKEY* b = SharedKeys().rsaB.get();
    Write(std::move(tokenbed::PrivateKeyTemplate(b, {kIdB, ""}, "").Replace(CKA_PUBLIC_EXPONENT, "")));
    Write(tokenbed::PublicKeyTemplate(b, {kIdB, ""}, ""));
    AddCertificate(b, kIdB, "B");
  }

  // The keys by name: B, its modulus with the exponent 3 (B3), B as an object without its exponent shows it
  // (B-), Z and Z2.
  std::multiset<std::string> Values(const std::multiset<std::string>& names) const {
    const std::map<std::string, std::string> keys{
        {"B", Value(SharedKeys().rsaB)},
        {"B3", Value(SharedKeys().rsaBWithExponent3)},
        {"B-", tokenbed::RsaPublicValue(tokenbed::RsaModulus(SharedKeys().rsaB.get()), "")},
        {"Z", Value(SharedKeys().ecZ)},
        {"Z2", Value(SharedKeys().ecZ2)}};
    std::multiset<std::string> values;
    for (const std::string& name : names) values.insert(keys.at(name));
    return values;
  }

  std::map<std::string, ossl::X509Ptr> certificates;  // by common name

 private:
  void Keep(ossl::X509Ptr certificate, const std::string& id) {
    bed.AddCertificate(token, certificate.get(), {.id = id});
    certificates[CommonName(testpki::ToDer(certificate.get()))] = std::move(certificate);
  }
};

TEST_P(WrittenKeysTest, AKeyGoesOnlyWhenItsPublicValueShowsItAndNoOtherCertificateMayNeedIt) {
  const WrittenKeysCase& c = GetParam();
  c.fill(*this);

  ASSERT_TRUE(Delete(certificates.at(c.deleted).get()));
  const Left left = LeftOnToken();
  EXPECT_EQ(left.privateKeys, Values(c.privateKeysLeft));
  EXPECT_EQ(left.publicKeys, Values(c.publicKeysLeft));
  EXPECT_EQ(left.certificates, c.certificatesLeft);
  if (c.logged != nullptr) {
    EXPECT_EQ(LogCount(c.logged), 1) << LogText();
  } else {
    EXPECT_EQ(LogCount("stays"), 0) << LogText();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrittenKeysTest,
    ::testing::Values(
        WrittenKeysCase{"PlainCertificateOfAKeyAnRsaPssCertificateStillNeeds",
                        [](WrittenKeysTest& t) {
                          t.AddB();
                          t.AddCertificate(SharedKeys().rsaB.get(), kIdB, "B");
                          t.AddCertificate(AsRsaPss(SharedKeys().rsaB.get()).get(), kIdB, "B-PSS");
                        },
                        "B", {"B"}, {"B"}, {"B-PSS"}, nullptr},
        WrittenKeysCase{"RsaPssCertificateOfAKeyAPlainCertificateStillNeeds",
                        [](WrittenKeysTest& t) {
                          t.AddB();
                          t.AddCertificate(SharedKeys().rsaB.get(), kIdB, "B");
                          t.AddCertificate(AsRsaPss(SharedKeys().rsaB.get()).get(), kIdB, "B-PSS");
                        },
                        "B-PSS", {"B"}, {"B"}, {"B"}, nullptr},
        // The modulus and exponent show the key pair to be the RSA-PSS certificate's own.
        WrittenKeysCase{"OnlyCertificateOfAKeyWrittenAsRsaPss",
                        [](WrittenKeysTest& t) {
                          t.AddB();
                          t.AddCertificate(AsRsaPss(SharedKeys().rsaB.get()).get(), kIdB, "B-PSS");
                        },
                        "B-PSS", {}, {}, {}, nullptr},
        WrittenKeysCase{"PlainCertificateOfAKeyACertificateThatCannotBeComparedMayNeed",
                        [](WrittenKeysTest& t) {
                          t.AddB();
                          t.AddCertificate(SharedKeys().rsaB.get(), kIdB, "B");
                          t.AddUnreadableCertificateOfB("B-OAEP");
                        },
                        "B", {"B"}, {"B"}, {"B-OAEP"},
                        "The private key with CKA_ID 02 stays: it cannot be compared with the public key of another "
                        "certificate of the token"},
        WrittenKeysCase{"CertificateThatCannotBeComparedWithItsKey",
                        [](WrittenKeysTest& t) {
                          t.AddB();
                          t.AddUnreadableCertificateOfB("B-OAEP");
                        },
                        "B-OAEP", {"B"}, {"B"}, {},
                        "The private key with CKA_ID 02 stays: it cannot be compared with the certificate's public "
                        "key"},
        // Z's private key states Z2's public key; Z2's own key pair goes with Z2's certificate.
        WrittenKeysCase{"CertificateThatAnotherPrivateKeysPublicKeyInfoStates",
                        [](WrittenKeysTest& t) {
                          t.AddZ2();
                          t.AddEcPrivateKey(SharedKeys().ecZ.get(), SharedKeys().ecZ2.get());
                        },
                        "Z2", {"Z"}, {}, {},
                        "The private key with CKA_ID 03 stays: it is not shown to be one key pair with the public key "
                        "of its public key information"},
        WrittenKeysCase{"CertificateOfAPrivateKeyWhosePublicKeyInfoIsItsOwn",
                        [](WrittenKeysTest& t) {
                          t.AddEcPrivateKey(SharedKeys().ecZ.get(), SharedKeys().ecZ.get());
                          t.AddCertificate(SharedKeys().ecZ.get(), kIdZ, "Z");
                        },
                        "Z", {}, {}, {}, nullptr},
        WrittenKeysCase{"CertificateOfAnRsaPrivateKeyWithAnEmptyPublicExponent",
                        [](WrittenKeysTest& t) { t.AddBWithoutPublicExponent(); }, "B", {"B-"}, {}, {},
                        "The private key with CKA_ID 02 stays: its public exponent is empty"},
        // A key is its modulus and its exponent: B's key pair is not the key of a certificate for B's
        // modulus with another exponent, nor is a public key object of that other key B's.
        WrittenKeysCase{"CertificateOfTheSameModulusWithAnotherExponent",
                        [](WrittenKeysTest& t) {
                          t.AddB();
                          t.AddCertificate(SharedKeys().rsaBWithExponent3.get(), kIdB, "B3");
                        },
                        "B3", {"B"}, {"B"}, {}, nullptr},
        WrittenKeysCase{"PublicKeyObjectOfTheSameModulusWithAnotherExponent",
                        [](WrittenKeysTest& t) {
                          t.AddB();
                          t.AddCertificate(SharedKeys().rsaB.get(), kIdB, "B");
                          t.AddPublicKey(SharedKeys().rsaBWithExponent3.get(), kIdB);
                        },
                        "B", {}, {"B3"}, {}, nullptr}),
    [](const ::testing::TestParamInfo<WrittenKeysCase>& info) { return std::string(info.param.name); });

}  // namespace
