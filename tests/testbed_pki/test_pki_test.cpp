#include <gtest/gtest.h>

#include <openssl/pkcs12.h>
#include <openssl/x509v3.h>

#include "testbed/pki/test_pki.h"

namespace {

TEST(TestPkiTest, IssuedCertificateVerifiesAndKeepsItsSerialBytes) {
  testpki::TestCa ca;
  const auto key = testpki::MakeRsaKey(1024);
  testpki::CertificateOptions options;
  options.serialHex = "8A1B2C";  // high bit set: DER adds a leading 00 byte
  const auto cert = ca.Issue(key.get(), {{"CN", "Nguyễn Văn A"}}, options);

  EXPECT_EQ(X509_verify(cert.get(), ca.key()), 1);
  const ASN1_INTEGER* serial = X509_get0_serialNumber(cert.get());
  unsigned char* der = nullptr;
  const int length = i2d_ASN1_INTEGER(serial, &der);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(der), static_cast<std::size_t>(length)),
            std::string("\x02\x04\x00\x8a\x1b\x2c", 6));
  OPENSSL_free(der);
  EXPECT_NE(testpki::CertificateFromDer(testpki::ToDer(cert.get())), nullptr);
}

TEST(TestPkiTest, Pkcs12FilesOpenInBothFormats) {
  testpki::TestCa ca;
  const auto key = testpki::MakeRsaKey(1024);
  const auto cert = ca.Issue(key.get(), {{"CN", "client"}});
  for (bool legacy : {false, true}) {
    const std::string der = testpki::MakePkcs12(key.get(), cert.get(), "0123456789abcdef", legacy);
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    ossl::Pkcs12Ptr p12(d2i_PKCS12(nullptr, &p, static_cast<long>(der.size())));
    ASSERT_TRUE(p12);
    EVP_PKEY* parsedKey = nullptr;
    X509* parsedCert = nullptr;
    ASSERT_EQ(PKCS12_parse(p12.get(), "0123456789abcdef", &parsedKey, &parsedCert, nullptr), 1) << legacy;
    EVP_PKEY_free(parsedKey);
    X509_free(parsedCert);
  }
}

}  // namespace
