/*
 * Tests code_signature::Verify against detached CMS signatures and certificates made by a test CA.
 * One Publisher, built on first use, holds the CA, two RSA keys and four certificates that differ
 * in subject key, code-signing use or validity. Each test writes the program file and points the
 * PublisherCertificatePath setting at a certificate file in its environment directory. It then
 * writes a ".p7s" signature beside the program. The refused cases restore program, signature and
 * certificate before each arrangement, so one case cannot leak into the next.
 */
#include "platform/code_signature.h"

#include <gtest/gtest.h>
#include <openssl/cms.h>

#include <functional>

#include "testbed/pki/cms_signing.h"
#include "testbed/pki/test_pki.h"
#include "tests/support/test_settings.h"

namespace {

using testing_support::WriteFile;

// A negative validDays also moves the start of validity 30 days back; the expired certificate is
// issued with -1.
testpki::CertificateOptions Options(const char* serialHex, bool codeSigning, int validDays = 365) {
  testpki::CertificateOptions options;
  options.serialHex = serialHex;
  options.codeSigning = codeSigning;
  options.validDays = validDays;
  if (validDays < 0) options.notBeforeOffsetDays = -30;
  return options;
}

// Members initialize in declaration order, so ca and both keys exist before the certificates that
// Issue needs. Only foreign uses another key; the other three reuse key, so each differs from
// certificate in one property.
struct Publisher {
  testpki::TestCa ca{"ZEL Test Code Signing CA"};
  ossl::PKey key = testpki::MakeRsaKey();
  ossl::PKey foreignKey = testpki::MakeRsaKey();
  ossl::X509Ptr certificate = Issue(key.get(), "ZEL Publisher", Options("10", true));
  ossl::X509Ptr foreign = Issue(foreignKey.get(), "Someone Else", Options("11", true));
  ossl::X509Ptr withoutCodeSigning = Issue(key.get(), "ZEL Publisher", Options("12", false));
  ossl::X509Ptr expired = Issue(key.get(), "ZEL Publisher", Options("13", true, -1));

  ossl::X509Ptr Issue(EVP_PKEY* subjectKey, const std::string& name, const testpki::CertificateOptions& options) const {
    return ca.Issue(subjectKey, {{"CN", name}}, options);
  }
};

// A function-local static is built once, on the first call, so the RSA keys are generated once for
// all tests.
const Publisher& ThePublisher() {
  static const Publisher publisher;
  return publisher;
}

// Without CMS_DETACHED, CMS_sign embeds the data in the signature, which Verify must refuse.
// CMS_BINARY keeps the content's \r\n bytes untranslated. i2d_CMS_ContentInfo allocates der
// because it starts null, so der is copied and then freed.
std::string SignWithContent(EVP_PKEY* key, X509* certificate, const std::string& data) {
  ossl::Bio content(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
  ossl::CmsPtr signature(CMS_sign(certificate, key, nullptr, content.get(), CMS_BINARY));
  unsigned char* der = nullptr;
  const int length = i2d_CMS_ContentInfo(signature.get(), &der);
  std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

class CodeSignatureTest : public ::testing::Test {
 protected:
  // Each test starts with the program written and the PEM publisher certificate set, and with no
  // signature file.
  CodeSignatureTest() {
    WriteFile(m_program, m_content);
    UsePublisherCertificate(testpki::ToPem(ThePublisher().certificate.get()));
  }

  void UsePublisherCertificate(const std::string& bytes) {
    WriteFile(m_environment.dir() / "publisher.cer", bytes);
    m_environment.Set("PublisherCertificatePath", (m_environment.dir() / "publisher.cer").string());
  }

  testing_support::TestEnvironment m_environment;
  // The explicit length keeps the embedded NUL and the bytes after it, which a plain C-string
  // constructor would drop. The padding brings the file to 5022 bytes.
  const std::string m_content = std::string(
                                    "\x7f"
                                    "ELF program bytes\0\r\n",
                                    22) +
                                std::string(5000, 'p');
  // This is declared after m_environment, so dir() is available when it is initialized.
  const std::string m_program = (m_environment.dir() / "program").string();
};

TEST_F(CodeSignatureTest, PublishersDetachedSignatureVerifies) {
  const Publisher& publisher = ThePublisher();
  WriteFile(m_program + ".p7s", testpki::SignDetached(publisher.key.get(), publisher.certificate.get(), m_content));
  const auto check = code_signature::Verify(m_program);
  EXPECT_TRUE(check.valid) << check.error;
  EXPECT_TRUE(check.error.empty());

  UsePublisherCertificate(testpki::ToDer(publisher.certificate.get()));  // the setting may name DER too
  EXPECT_TRUE(code_signature::Verify(m_program).valid);
}

TEST_F(CodeSignatureTest, RefusedCases) {
  const Publisher& publisher = ThePublisher();
  const std::string good = testpki::SignDetached(publisher.key.get(), publisher.certificate.get(), m_content);
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"no signature file", [] {}},
      {"tampered program",
       [&] {
         WriteFile(m_program + ".p7s", good);
         std::string changed = m_content;
         // Byte 100 lies in the padding, so the flip turns 'p' (0x70) into 'q' (0x71) while
         // keeping the length unchanged.
         changed[100] ^= 1;
         WriteFile(m_program, changed);
       }},
      {"signed by someone else",
       [&] {
         WriteFile(m_program + ".p7s",
                   testpki::SignDetached(publisher.foreignKey.get(), publisher.foreign.get(), m_content));
       }},
      {"publisher not for code signing",
       [&] {
         UsePublisherCertificate(testpki::ToPem(publisher.withoutCodeSigning.get()));
         WriteFile(m_program + ".p7s",
                   testpki::SignDetached(publisher.key.get(), publisher.withoutCodeSigning.get(), m_content));
       }},
      {"publisher expired",
       [&] {
         UsePublisherCertificate(testpki::ToPem(publisher.expired.get()));
         WriteFile(m_program + ".p7s", testpki::SignDetached(publisher.key.get(), publisher.expired.get(), m_content));
       }},
      {"content inside the signature",
       [&] {
         WriteFile(m_program + ".p7s", SignWithContent(publisher.key.get(), publisher.certificate.get(), m_content));
       }},
      {"signature file not CMS", [&] { WriteFile(m_program + ".p7s", "MIIG garbage"); }},
      {"no publisher certificate set",
       [&] {
         WriteFile(m_program + ".p7s", good);
         m_environment.Remove("PublisherCertificatePath");
       }},
      {"publisher certificate unreadable",
       [&] {
         WriteFile(m_program + ".p7s", good);
         UsePublisherCertificate("not a certificate");
       }},
      {"program missing",
       [&] {
         WriteFile(m_program + ".p7s", good);
         std::filesystem::remove(m_program);
       }},
  };
  // The reset runs before every arrangement, because the cases overwrite or remove the shared
  // program, signature and setting.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(m_program + ".p7s");
    WriteFile(m_program, m_content);
    UsePublisherCertificate(testpki::ToPem(publisher.certificate.get()));
    c.arrange();
    const auto check = code_signature::Verify(m_program);
    // Each case must fail with a non-empty error, not merely return false.
    EXPECT_FALSE(check.valid);
    EXPECT_FALSE(check.error.empty());
  }
}

}  // namespace
