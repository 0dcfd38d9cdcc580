/*
 * Checks the RSA pair that wraps key bytes with the service certificate and unwraps them with the
 * private key in the client PKCS#12 container. Both calls take and give base64 text. SetUp issues
 * a certificate over one RSA key and hands key and certificate to the test settings, so what the
 * service side encrypts the client side can decrypt.
 */
#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/key_backup.h"
#include "platform/text_convert.h"
#include "testbed/pki/test_pki.h"
#include "tests/support/service_keys.h"
#include "tests/support/test_settings.h"

namespace {

constexpr char kPassword[] = "0123456789abcdef";

class KeyBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto cert = ca.Issue(key.get(), {{"CN", "client"}});
    testing_support::UseServiceKeys(env, key.get(), cert.get(), kPassword);
  }

  static std::wstring Base64Of(const std::string& bytes) {
    const std::string flat = Base64EncodeStd(bytes);
    return std::wstring(flat.begin(), flat.end());
  }

  testing_support::TestEnvironment env;
  testpki::TestCa ca;
  ossl::PKey key = testpki::MakeRsaKey(2048);
};

TEST_F(KeyBackupTest, ChunksOfKMinusElevenBytes) {
  const struct {
    std::size_t plain;
    std::size_t cipher;
  } cases[] = {{1, 256}, {245, 256}, {246, 512}, {490, 512}, {491, 768}};
  // With a 2048-bit key, each ciphertext block is 256 bytes and holds at most 256 - 11 = 245
  // plaintext bytes. So 246 bytes take two blocks, and 491 take three.
  for (const auto& c : cases) {
    const std::wstring cipher = RsaEncryptWithServerCert(Base64Of(std::string(c.plain, 'k')));
    EXPECT_EQ(Base64DecodeAny(cipher).size(), c.cipher) << c.plain;
    // The base64 output is broken into lines with CRLF, and Base64DecodeAny still reads it.
    EXPECT_NE(cipher.find(L"\r\n"), std::wstring::npos);
  }
}

TEST_F(KeyBackupTest, ServiceCertificateInDerPemOrBareBase64) {
  const auto cert = ca.Issue(key.get(), {{"CN", "service"}});
  const std::string der = testpki::ToDer(cert.get());
  // The service certificate file is rewritten at the same path in each of three encodings, and
  // each must load. It is issued over the same key, so the client container still decrypts.
  for (const std::string& file : {der, testpki::ToPem(cert.get()), WideToUtf8(BinaryToBase64W(der))}) {
    testing_support::WriteFile(env.dir() / "service.cer", file);
    const std::wstring cipher = RsaEncryptWithServerCert(Base64Of("payload"));
    EXPECT_EQ(RsaDecryptWithEmbeddedKey(cipher), BinaryToBase64W(std::string("payload")));
  }
}

TEST_F(KeyBackupTest, RoundTripThroughTheClientContainer) {
  std::string plain;
  // 600 bytes over many byte values need three blocks.
  for (int i = 0; i < 600; ++i) plain += static_cast<char>(i * 7);
  const std::wstring cipher = RsaEncryptWithServerCert(Base64Of(plain));
  EXPECT_EQ(RsaDecryptWithEmbeddedKey(cipher), BinaryToBase64W(plain));
}

TEST_F(KeyBackupTest, LegacyFormatContainerOpens) {
  const auto cert = ca.Issue(key.get(), {{"CN", "client"}});
  // The client container is rewritten in the legacy format, with the same key and password.
  testing_support::WriteFile(env.dir() / "client.p12", testpki::MakePkcs12(key.get(), cert.get(), kPassword, true));
  const std::wstring cipher = RsaEncryptWithServerCert(Base64Of("secret key bytes"));
  EXPECT_EQ(RsaDecryptWithEmbeddedKey(cipher), BinaryToBase64W(std::string("secret key bytes")));
}

TEST_F(KeyBackupTest, FailuresGiveEmptyText) {
  const std::wstring good = RsaEncryptWithServerCert(Base64Of("payload"));
  // The decoded ciphertext is a single 256-byte block, which the cases below cut or alter.
  std::string bytes = Base64DecodeAny(good);

  EXPECT_EQ(RsaDecryptWithEmbeddedKey(Base64Of(bytes.substr(0, 255))), L"");  // not whole blocks
  EXPECT_EQ(RsaEncryptWithServerCert(L"***"), L"");                           // not base64
  EXPECT_EQ(RsaDecryptWithEmbeddedKey(L"***"), L"");

  bytes[0] ^= 0x55;  // a block that does not decipher must fail
  EXPECT_EQ(RsaDecryptWithEmbeddedKey(Base64Of(bytes)), L"");

  // The wrong password and the missing certificate come last, since each would spoil the calls
  // after it.
  env.Set("ClientPkcs12Password", "wrong password!!");
  EXPECT_EQ(RsaDecryptWithEmbeddedKey(good), L"");
  env.Set("ServiceCertificatePath", (env.dir() / "missing.cer").string());
  EXPECT_EQ(RsaEncryptWithServerCert(Base64Of("payload")), L"");
}

}  // namespace
