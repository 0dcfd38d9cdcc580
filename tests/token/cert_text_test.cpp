/*
 * Tests the helpers that turn certificate text or .cer files into a certificate context and read a
 * common name, thumbprint, serial text and subject string back from it. The fixture issues one
 * certificate from a test CA with a fixed serial and a subject holding Vietnamese text and a
 * comma, and keeps its DER and PEM forms. Each test checks what the helpers return against those
 * stored forms.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include "core/base64.h"
#include "platform/text_convert.h"
#include "testbed/pki/test_pki.h"
#include "tests/support/test_settings.h"
#include "token/cert_names.h"
#include "token/cert_text.h"

using testing_support::TestEnvironment;
using testing_support::WriteFile;

namespace {

class CertTextTest : public ::testing::Test {
 protected:
  // The key member already has its value when this body runs, because default member initialisers
  // run first in declaration order, so Issue can sign for it.
  CertTextTest() {
    testpki::CertificateOptions options;
    // The first byte 0x8A has its high bit set, so DER puts a 00 byte before it; that is why the
    // serial text expected below is "008a1b2c".
    options.serialHex = "8A1B2C";
    // The organisation value holds a comma, so the subject string read back must quote it.
    cert = ca.Issue(key.get(), {{"C", "VN"}, {"O", "Công ty A, B"}, {"CN", "Nguyễn Văn A"}}, options);
    der = testpki::ToDer(cert.get());
    pem = Utf8ToWide(testpki::ToPem(cert.get()));
  }
  TestEnvironment env;
  testpki::TestCa ca;
  ossl::PKey key = testpki::MakeRsaKey(1024);
  ossl::X509Ptr cert;
  std::string der;
  std::wstring pem;
};

TEST_F(CertTextTest, PemWithLineBreaksAndBareBase64GiveTheSameCertificate) {
  std::wstring crlfPem;
  // Each \n becomes \r\n, which gives the same PEM with Windows line ends.
  for (wchar_t c : pem) crlfPem += (c == L'\n') ? std::wstring(L"\r\n") : std::wstring(1, c);
  // Base64 of the DER alone, with no PEM header, footer or line breaks.
  const std::string flat = Base64EncodeStd(der);
  for (const std::wstring& text : {pem, crlfPem, std::wstring(flat.begin(), flat.end())}) {
    const auto context = CreateCertContextFromText(text);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->der(), der);
  }
  // Text in the base64 alphabet whose bytes are not a certificate gives no context.
  EXPECT_FALSE(CreateCertContextFromText(L"bm90IGEgY2VydGlmaWNhdGU="));
}

TEST_F(CertTextTest, CerFilesInDerAndPem) {
  // The same certificate is written once as raw DER and once as UTF-8 PEM, beside a file that is
  // neither.
  WriteFile(env.dir() / "a.cer", der);
  WriteFile(env.dir() / "b.cer", WideToUtf8(pem));
  WriteFile(env.dir() / "broken.cer", "garbage");
  for (const char* name : {"a.cer", "b.cer"}) {
    const auto context = OpenCerFile(Utf8ToWide((env.dir() / name).string()));
    ASSERT_TRUE(context) << name;
    EXPECT_EQ(context->der(), der);
  }
  EXPECT_FALSE(OpenCerFile(Utf8ToWide((env.dir() / "broken.cer").string())));
  EXPECT_FALSE(OpenCerFile(Utf8ToWide((env.dir() / "missing.cer").string())));
  EXPECT_FALSE(OpenCerFile(Utf8ToWide(env.dir().path().string())));  // a folder opens but cannot be read
}

TEST_F(CertTextTest, NamesThumbprintAndSerial) {
  const auto context = CertContext::FromEncoded(der);
  ASSERT_TRUE(context);
  EXPECT_EQ(GetCertCommonName(*context), L"Nguyễn Văn A");

  // SHA-1 gives 20 bytes, and the thumbprint is checked against a digest of the DER computed here.
  unsigned char digest[20];
  unsigned int length = 0;
  EVP_Digest(der.data(), der.size(), digest, &length, EVP_sha1(), nullptr);
  const std::string thumbprint = GetCertThumbprint(der);
  EXPECT_EQ(thumbprint, BytesToHex(digest, length));
  EXPECT_EQ(thumbprint.size(), 40u);
  // The thumbprint uses uppercase hex only, so no lowercase letter may appear.
  EXPECT_EQ(thumbprint.find_first_of("abcdef"), std::string::npos);

  EXPECT_EQ(GetCertSerialText(*context), "008a1b2c");
  EXPECT_TRUE(HexTextEquals(L"008A1B2C", L"008a1b2c"));
  // Case is ignored, but a missing leading 00 makes the texts differ.
  EXPECT_FALSE(HexTextEquals(L"8A1B2C", L"008a1b2c"));

  unsigned char* subject = nullptr;
  const int subjectLength = i2d_X509_NAME(X509_get_subject_name(cert.get()), &subject);
  // The subject was issued as C, O, CN, and the string lists it in reverse order, comma-separated,
  // with the comma-bearing value in quotes.
  EXPECT_EQ(NameBlobToString(std::string(reinterpret_cast<char*>(subject), subjectLength)),
            L"CN=Nguyễn Văn A, O=\"Công ty A, B\", C=VN");
  OPENSSL_free(subject);
  // An empty name blob gives empty text rather than a failure.
  EXPECT_EQ(NameBlobToString(""), L"");
}

// A subject without CN yields an empty common name, not an error.
TEST_F(CertTextTest, CertificateWithoutCommonNameGivesEmptyText) {
  const auto other = ca.Issue(key.get(), {{"O", "Only an organisation"}});
  const auto context = CertContext::FromEncoded(testpki::ToDer(other.get()));
  ASSERT_TRUE(context);
  EXPECT_EQ(GetCertCommonName(*context), L"");
}

}  // namespace
