/*
 * Tests SignHashByThumbprint, which finds a certificate by thumbprint, signs a Base64 hash and
 * returns a Base64 signature, or an empty string on any failure. It signs either on the token
 * through PKCS#11 or, when the certificate is in the directory named by the certificate store
 * setting, through the platform's CryptSignHash path. SigningTest puts one key pair with its
 * certificate ("kw-a") on a logged-in token and keeps its DER and thumbprint. Signatures are
 * checked by recovering the signed DigestInfo with the certificate's public key, either in process
 * or through the openssl program. UnnamedSigningTest covers tokens whose certificates are tied to
 * keys only by CKA_ID.
 */
#include "core/base64.h"
#include "platform/install_settings.h"
#include "platform/text_convert.h"
#include "tests/token/token_layer_test.h"
#include "token/cert_names.h"
#include "token/digest_info.h"
#include "token/hash_signing.h"
#include "token/p11_objects.h"

namespace {

// Deterministic test bytes: byte i is seed + 7 * i, wrapping in char, so Bytes(3, 'a') is "aho".
std::string Bytes(std::size_t length, char seed) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(seed + i * 7);
  return bytes;
}

class SigningTest : public LoggedInTokenTest {
 protected:
  void SetUp() override {
    LoggedInTokenTest::SetUp();
    pair = bed.AddKeyPair(token, {.certificateSerialHex = "8A1B2C", .containerName = "kw-a", .keyBits = 1024});
    der = testpki::ToDer(pair.certificate.get());
    thumbprint = Utf8ToWide(GetCertThumbprint(der));
  }
  // Each call writes the next file, c1.cer, c2.cer and so on, so several certificates can share
  // the store, and it points the store setting at that directory.
  void PutInStore(const std::string& certificateDer) {
    const auto store = environment.dir() / "my-store";
    std::filesystem::create_directories(store);
    std::string name = std::to_string(++stored);
    name.insert(0, 1, 'c').append(".cer");
    testing_support::WriteFile(store / name, certificateDer);
    environment.Set(std::string(install::kCertificateStorePath), store.string());
  }
  // The key is borrowed from the certificate (get0) and must not be freed.
  EVP_PKEY* publicKey() const { return X509_get0_pubkey(pair.certificate.get()); }

  tokenbed::KeyPairOnToken pair;
  std::string der;
  std::wstring thumbprint;
  int stored = 0;
};

// On the token the hash length alone picks the DigestInfo: 20 bytes gives SHA-1 (15-byte prefix +
// 20 = 35), 32 gives SHA-256 (19 + 32 = 51), and 48 falls back to the SHA-1 prefix (15 + 48 = 63).
TEST_F(SigningTest, OnTheTokenTheHashLengthChoosesTheDigestInfo) {
  const struct {
    std::size_t length;
    HashKind kind;
    const char* logged;
    std::size_t signedLength;
  } cases[] = {
      {20, HashKind::Sha1, "ALG_ID: CALG_SHA1 (0x00008004)", 35},
      {32, HashKind::Sha256, "ALG_ID: CALG_SHA_256 (0x0000800c)", 51},
      {48, HashKind::Sha1, "ALG_ID: CALG_SHA1 (0x00008004)", 63},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string hash = Bytes(c.length, 'a');
    // Two cases log the same SHA-1 line, so each case counts from its own starting count.
    const int before = LogCount(c.logged);
    const std::string signature = SignHashByThumbprint(thumbprint, Base64EncodeStd(hash));
    ASSERT_FALSE(signature.empty());
    const std::string signedData = RecoverSignedData(publicKey(), Base64DecodeStd(signature));
    EXPECT_EQ(signedData, DigestInfo(c.kind, hash));
    EXPECT_EQ(signedData.size(), c.signedLength);
    EXPECT_EQ(LogCount(c.logged), before + 1);
  }
  EXPECT_EQ(LogCount("Try sign by PKCS#11"), 3);
  EXPECT_EQ(LogCount("sigVal: "), 3);
}

TEST_F(SigningTest, LineBreaksInTheHashTextAreIgnored) {
  const std::string hash = Base64EncodeStd(Bytes(20, 'b'));
  // PKCS#1 v1.5 signatures are deterministic, so equal strings show that the CR LF inside the
  // Base64 was skipped before decoding.
  const std::string expected = SignHashByThumbprint(thumbprint, hash);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(SignHashByThumbprint(thumbprint, hash.substr(0, 8) + "\r\n" + hash.substr(8)), expected);

  // An unknown thumbprint and text that is not Base64 both give an empty result.
  EXPECT_EQ(SignHashByThumbprint(L"00112233", hash), "");
  EXPECT_EQ(LogCount("Not found Thumbprint: 00112233"), 1);
  EXPECT_EQ(SignHashByThumbprint(thumbprint, "not base64!"), "");
}

TEST_F(SigningTest, AStoreCertificateSignsTheSameBytesThroughItsContainer) {
  const std::string hash = Base64EncodeStd(Bytes(32, 'c'));
  const std::string onToken = SignHashByThumbprint(thumbprint, hash);
  ASSERT_FALSE(onToken.empty());
  // With the certificate in the store, signing takes the store path, adding no "Try sign by
  // PKCS#11" line, and still gives the same bytes, so both paths reach the same key.
  PutInStore(der);
  EXPECT_EQ(SignHashByThumbprint(thumbprint, hash), onToken);
  EXPECT_EQ(LogCount("Try sign by PKCS#11"), 1);  // the first signature only

  // A hash that does not fit its algorithm is refused by the platform's hash object.
  EXPECT_EQ(SignHashByThumbprint(thumbprint, Base64EncodeStd(Bytes(48, 'd'))), "");
  EXPECT_EQ(LogCount("CryptSignHash failed. GetLastError= 0x80090004"), 1);
}

TEST_F(SigningTest, AStoreCertificateWithoutAKeyOnTheTokenIsNotTriedThroughPkcs11) {
  const ossl::PKey elsewhere = testpki::MakeRsaKey(1024);
  const std::string other = testpki::ToDer(bed.ca().Issue(elsewhere.get(), {{"CN", "Key elsewhere"}}).get());
  PutInStore(other);
  // A store certificate whose key is on no token fails at CryptAcquireCertificatePrivateKey, and
  // signing does not fall back to PKCS#11.
  EXPECT_EQ(SignHashByThumbprint(Utf8ToWide(GetCertThumbprint(other)), Base64EncodeStd(Bytes(20, 'e'))), "");
  EXPECT_EQ(LogCount("CryptAcquireCertificatePrivateKey failed. GetLastError= 0x8009200B"), 1);
  EXPECT_EQ(LogCount("Try sign by PKCS#11"), 0);
}

TEST_F(SigningTest, TokenFailuresGiveNoSignature) {
  const std::string hash = Base64EncodeStd(Bytes(20, 'f'));
  // A failing C_SignInit or C_Sign gives an empty signature and logs the code: 0x68 is
  // CKR_KEY_FUNCTION_NOT_PERMITTED and 0x30 is CKR_DEVICE_ERROR.
  bed.InjectFailure({.call = "C_SignInit", .code = CKR_KEY_FUNCTION_NOT_PERMITTED});
  EXPECT_EQ(SignHashByThumbprint(thumbprint, hash), "");
  EXPECT_EQ(LogCount("C_SignInit failed. rv= 0x00000068"), 1);
  // after = 1 lets the first C_Sign call through, so the failure hits a later call in the same
  // signing.
  bed.InjectFailure({.call = "C_Sign", .code = CKR_DEVICE_ERROR, .after = 1});
  EXPECT_EQ(SignHashByThumbprint(thumbprint, hash), "");
  EXPECT_EQ(LogCount("C_Sign failed. rv= 0x00000030"), 1);

}

TEST_F(SigningTest, ACertificateUnderAnotherKeysContainerNameSignsWithItsOwnKey) {
  // The "kw-b" key's certificate is stored under the other key's container name "kw-a". Signing
  // must still use the kw-b key, so the key is matched to the certificate and not to the container
  // name.
  const auto own = bed.AddKeyPair(token, {.containerName = "kw-b", .keyBits = 1024, .withCertificate = false});
  const ossl::X509Ptr misfiled = bed.ca().Issue(own.key.get(), {{"CN", "Misfiled"}});
  bed.AddCertificate(token, misfiled.get(), {.containerName = "kw-a"});
  const std::string hash = Bytes(20, 'm');
  const std::string signature =
      SignHashByThumbprint(Utf8ToWide(GetCertThumbprint(testpki::ToDer(misfiled.get()))), Base64EncodeStd(hash));
  ASSERT_FALSE(signature.empty());
  EXPECT_EQ(OpensslVerifyRecover(misfiled.get(), Base64DecodeStd(signature)), DigestInfo(HashKind::Sha1, hash));
}

TEST_F(SigningTest, ACertificateWithoutItsKeyOnTheTokenGivesNoSignature) {
  const ossl::PKey elsewhere = testpki::MakeRsaKey(1024);
  const ossl::X509Ptr lonely = bed.ca().Issue(elsewhere.get(), {{"CN", "Key elsewhere"}});
  // A certificate whose key is on no token is found, but no signing starts ("sigVal: " never
  // logged).
  bed.AddCertificate(token, lonely.get(), {.containerName = "kw-lonely"});
  const std::string hash = Base64EncodeStd(Bytes(20, 'g'));
  EXPECT_EQ(SignHashByThumbprint(Utf8ToWide(GetCertThumbprint(testpki::ToDer(lonely.get()))), hash), "");
  EXPECT_EQ(LogCount("sigVal: "), 0);
  EXPECT_EQ(LogCount("No private key of the token belongs to the certificate"), 1);

  // Once kw-a's private key is deleted, the object search for it finds nothing.
  ASSERT_EQ(P11DeletePrivateKeyByContainer(L"kw-a"), CKR_OK);
  EXPECT_EQ(SignHashByThumbprint(thumbprint, hash), "");
  EXPECT_EQ(LogCount("CKO_PRIVATE_KEY not found"), 1);
}

// A token that another tool filled: no container name ties a certificate to its key.
class UnnamedSigningTest : public LoggedInTokenTest {
 protected:
  void SetUp() override {
    LoggedInTokenTest::SetUp();
    objects = AddUnnamedObjects(bed, token);
  }

  UnnamedObjects objects;
};

// A and B each verify with their own certificate, while C, whose key is elsewhere, gives nothing;
// across the loop "sigVal: " is logged twice and the no-key line once.
TEST_F(UnnamedSigningTest, EachCertificateSignsWithItsOwnKeyOrNotAtAll) {
  const std::string hash = Bytes(32, 'u');
  const struct {
    const char* name;
    const X509* certificate;
    bool signs;
  } cases[] = {
      {"A", objects.a.certificate.get(), true},
      {"B", objects.b.certificate.get(), true},
      {"C, whose key is not on the token", objects.c.get(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring thumbprint = Utf8ToWide(GetCertThumbprint(testpki::ToDer(c.certificate)));
    const std::string signature = SignHashByThumbprint(thumbprint, Base64EncodeStd(hash));
    if (!c.signs) {
      EXPECT_EQ(signature, "");
      continue;
    }
    ASSERT_FALSE(signature.empty());
    EXPECT_EQ(OpensslVerifyRecover(c.certificate, Base64DecodeStd(signature)), DigestInfo(HashKind::Sha256, hash));
  }
  EXPECT_EQ(LogCount("No private key of the token belongs to the certificate"), 1);
  EXPECT_EQ(LogCount("sigVal: "), 2);
}

}  // namespace
