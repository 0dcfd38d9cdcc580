/*
 * Tests CspGenerateSoftwareKeyPkcs8: for 1024 and 2048 bits it returns 0 and Base64 PKCS#8 broken
 * into lines with CR LF, which decodes to an RSA key of that size. Any other size returns 1 and
 * leaves the output empty.
 */
#include <gtest/gtest.h>

#include <openssl/x509.h>

#include "core/base64.h"
#include "token/software_key.h"

namespace {

TEST(SoftwareKeyTest, ExportsLineBrokenPkcs8OfTheRequestedSize) {
  for (int bits : {1024, 2048}) {
    std::wstring pkcs8;
    std::wstring error;
    ASSERT_EQ(CspGenerateSoftwareKeyPkcs8(bits, pkcs8, error), 0);
    // The first line holds 64 characters and then CR LF.
    EXPECT_EQ(pkcs8.substr(64, 2), L"\r\n");

    const std::string der = Base64DecodeAny(pkcs8);
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)> info(
        d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(der.size())), PKCS8_PRIV_KEY_INFO_free);
    ASSERT_TRUE(info);
    const ASN1_OBJECT* algorithm = nullptr;
    PKCS8_pkey_get0(&algorithm, nullptr, nullptr, nullptr, info.get());
    char oid[64];
    OBJ_obj2txt(oid, sizeof oid, algorithm, 1);
    // 1.2.840.113549.1.1.1 is the rsaEncryption algorithm identifier.
    EXPECT_STREQ(oid, "1.2.840.113549.1.1.1");
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKCS82PKEY(info.get()), EVP_PKEY_free);
    ASSERT_TRUE(key);
    EXPECT_EQ(EVP_PKEY_get_bits(key.get()), bits);
  }
}

TEST(SoftwareKeyTest, RefusesOtherSizes) {
  std::wstring pkcs8 = L"stale";
  std::wstring error;
  EXPECT_EQ(CspGenerateSoftwareKeyPkcs8(4096, pkcs8, error), 1);
  // A refusal also clears earlier contents of the output string.
  EXPECT_EQ(pkcs8, L"");
}

}  // namespace
