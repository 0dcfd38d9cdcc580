/*
 * Checks conversion between OpenSSL X509_NAME values and text in both directions, reading encoded
 * certificates into CertContext, and reading certificate files in several forms. NameToText's
 * second argument lists the RDNs in reverse, and TextToName's reverses them back, so a round trip
 * with the same flag restores the name. Names are built with testpki::MakeName and compared with
 * X509_NAME_cmp. Refusals give an empty result, and the tests read their reason through
 * GetLastError codes.
 */
#include <gtest/gtest.h>

#include <openssl/objects.h>

#include "platform/cert_context.h"
#include "platform/certificate_file.h"
#include "platform/last_error.h"
#include "platform/name_text.h"
#include "platform/text_convert.h"
#include "testbed/pki/test_pki.h"
#include "tests/support/temp_dir.h"

namespace {

using testpki::MakeName;

// X509_NAME_oneline writes a NUL-terminated line cut to fit the 512-byte buffer. It is used only
// in failure messages.
std::string Oneline(const X509_NAME* name) {
  char buffer[512];
  X509_NAME_oneline(name, buffer, sizeof buffer);
  return buffer;
}

TEST(NameToTextTest, PlatformKeysQuotingAndOrder) {
  // Entries use OpenSSL short names. The expected text uses other keys: ST becomes S,
  // telephoneNumber Phone, emailAddress E and title T, and UID is written as OID. plus its dotted
  // number.
  const auto name = MakeName({{"C", "VN"},
                              {"ST", "Hà Nội"},
                              {"L", "Cầu Giấy"},
                              {"O", "Công ty A, B"},
                              {"OU", " lead"},
                              {"telephoneNumber", "0912"},
                              {"emailAddress", "a@b.vn"},
                              {"title", "Say \"hi\""},
                              {"UID", "CMND:012345678"},
                              {"CN", "Nguyễn Văn A"}});
  // Values containing a comma, a leading blank or a quote are quoted, and inner quotes are
  // doubled. Plain non-ASCII letters need no quotes.
  EXPECT_EQ(NameToText(name.get(), false),
            L"C=VN, S=Hà Nội, L=Cầu Giấy, O=\"Công ty A, B\", OU=\" lead\", Phone=0912, E=a@b.vn, "
            L"T=\"Say \"\"hi\"\"\", OID.0.9.2342.19200300.100.1.1=CMND:012345678, CN=Nguyễn Văn A");
  // With true, the same entries come out last to first, CN first.
  EXPECT_EQ(NameToText(name.get(), true),
            L"CN=Nguyễn Văn A, OID.0.9.2342.19200300.100.1.1=CMND:012345678, T=\"Say \"\"hi\"\"\", E=a@b.vn, "
            L"Phone=0912, OU=\" lead\", O=\"Công ty A, B\", L=Cầu Giấy, S=Hà Nội, C=VN");
  EXPECT_EQ(NameToText(MakeName({}).get(), true), L"");
}

TEST(NameToTextTest, ValuesOfOneRdnStayTogether) {
  auto name = MakeName({{"C", "VN"}});
  // The last argument is the set: 0 starts a new RDN and -1 adds to the previous one. O and OU
  // therefore share one RDN, which is written joined by a plus sign.
  X509_NAME_add_entry_by_txt(name.get(), "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("A"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name.get(), "OU", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("B"), -1, -1, -1);
  EXPECT_EQ(NameToText(name.get(), true), L"O=A + OU=B, C=VN");
}

TEST(TextToNameTest, ReverseMakesTheLastItemTheFirstRdn) {
  // With true, the last item, C=VN, becomes the first RDN, which is the order expected below.
  const auto name = TextToName(L"CN=\"Nguyễn Văn A\", OID.0.9.2342.19200300.100.1.1=\"CMND:0123\", "
                               L"O=\"Công ty A, B\", Phone=\"0912\", E=\"a@b.vn\", S=\"Hà Nội\", C=VN",
                               true);
  ASSERT_TRUE(name);
  const auto expected = MakeName({{"C", "VN"},
                                  {"ST", "Hà Nội"},
                                  {"emailAddress", "a@b.vn"},
                                  {"telephoneNumber", "0912"},
                                  {"O", "Công ty A, B"},
                                  {"UID", "CMND:0123"},
                                  {"CN", "Nguyễn Văn A"}});
  EXPECT_EQ(X509_NAME_cmp(name.get(), expected.get()), 0) << Oneline(name.get());
}

TEST(TextToNameTest, AcceptsKeyAliasesDottedOidsAndDoubledQuotes) {
  const auto name = TextToName(L"ST=HN; 2.5.4.3=\"a \"\"b\"\" c\" + Title=Dr, email=x@y", false);
  ASSERT_TRUE(name);
  EXPECT_EQ(NameToText(name.get(), false), L"S=HN, CN=\"a \"\"b\"\" c\" + T=Dr, E=x@y");
}

TEST(TextToNameTest, StringTypesFollowTheValue) {
  const auto name = TextToName(L"C=VN, E=a@b.vn, CN=Nguyễn, O=ABC", false);
  ASSERT_TRUE(name);
  // Each value gets the narrowest fitting string type. C and the ASCII O get PrintableString, the
  // e-mail address IA5String, and the CN with Vietnamese letters UTF8String.
  const int expected[] = {V_ASN1_PRINTABLESTRING, V_ASN1_IA5STRING, V_ASN1_UTF8STRING, V_ASN1_PRINTABLESTRING};
  ASSERT_EQ(X509_NAME_entry_count(name.get()), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ASN1_STRING_type(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name.get(), i))), expected[i]) << i;
  }
}

TEST(TextToNameTest, RefusesTextItCannotRead) {
  const std::wstring unpaired = std::wstring(L"CN=a") + static_cast<wchar_t>(0xD800);  // no UTF-8 for it
  // The cases cover a missing equals sign, an unknown key, an unclosed quote, text after a closing
  // quote, non-ASCII in E, and OIDs with a letter or an empty arc.
  for (const std::wstring& text : {std::wstring(L""), std::wstring(L"CN"), std::wstring(L"XX=a"),
                                  std::wstring(L"CN=\"open"), std::wstring(L"CN=\"a\" b"), std::wstring(L"E=Việt"),
                                  std::wstring(L"OID.1.a=b"), std::wstring(L"1..2=x"), std::wstring(L"1.2.=x"),
                                  std::wstring(L".1.2=x"), std::wstring(L"OID.1..2=x"), unpaired}) {
    // The error is cleared first, so the check shows that TextToName set
    // kCryptErrInvalidX500String for each refused text.
    SetLastError(0);
    EXPECT_FALSE(TextToName(text, true)) << WideToUtf8(text);
    EXPECT_EQ(GetLastError(), kCryptErrInvalidX500String);
  }
}

TEST(NameTextTest, RoundTripsThroughOpensslEncoding) {
  // The first name needs quoting for quotes, commas, the plus sign and the equals sign. The second
  // has tabs and CRs at the ends of values.
  const std::vector<testpki::NameEntries> names = {
      {{"C", "VN"}, {"ST", "Đà Nẵng"}, {"O", "A \"quoted\", name"}, {"CN", "B+C=D"}},
      // White space other than blanks at either end is kept too.
      {{"C", "VN"}, {"O", "\tTab first"}, {"OU", "tab last\t"}, {"L", "\rCR first"}, {"CN", "CR last\r"}},
  };
  for (const auto& entries : names) {
    const auto original = MakeName(entries);
    const std::wstring text = NameToText(original.get(), true);
    const auto parsed = TextToName(text, true);
    ASSERT_TRUE(parsed) << WideToUtf8(text);
    // The comparison ignores white space at the ends of values; the text does not.
    EXPECT_EQ(X509_NAME_cmp(parsed.get(), original.get()), 0) << WideToUtf8(text);
    // Comparing the texts as well catches end characters dropped in parsing, which X509_NAME_cmp
    // would not notice.
    EXPECT_EQ(NameToText(parsed.get(), true), text);
  }
}

TEST(TextToNameTest, LongValuesEncodeWhateverTheirStringType) {
  // The authority decides what length it accepts; the name holds what the holder typed.
  const std::wstring vietnamese = L"Công ty Trách nhiệm hữu hạn Thương mại và Dịch vụ Kỹ thuật Số Đông Nam Á Việt";
  const std::wstring printable(80, L'A');
  // The assertion makes sure the Vietnamese value is longer than 64 characters. Alongside it, an
  // 80-character PrintableString value is tested.
  ASSERT_GT(vietnamese.size(), 64u);
  for (const std::wstring& value : {vietnamese, printable}) {
    const auto name = TextToName(L"CN=\"" + value + L"\", C=VN", false);
    ASSERT_TRUE(name) << WideToUtf8(value);
    // No quotes come back, because neither value contains a character that needs them.
    EXPECT_EQ(NameToText(name.get(), false), L"CN=" + value + L", C=VN");
  }
}

TEST(CertContextTest, ReadsDerAndPkcs7AndRefusesOtherBytes) {
  testpki::TestCa ca;
  const auto key = testpki::MakeRsaKey(1024);
  const auto cert = ca.Issue(key.get(), {{"CN", "A"}});
  const std::string der = testpki::ToDer(cert.get());

  auto context = CertContext::FromEncoded(der);
  ASSERT_TRUE(context);
  // der() returns the bytes exactly as they were given.
  EXPECT_EQ(context->der(), der);

  // A shared holder keeps the same parsed certificate alive after the first one is gone.
  auto shared = context->Share();
  X509* const parsed = context->x509();
  EXPECT_EQ(shared->x509(), parsed);
  context.reset();
  EXPECT_EQ(shared->der(), der);
  EXPECT_EQ(X509_cmp(shared->x509(), cert.get()), 0);

  // A signed PKCS#7 holding the certificate. FromEncoded takes the certificate out of it, and
  // der() then gives the certificate's own DER.
  std::unique_ptr<PKCS7, ossl::Deleter<PKCS7_free>> pkcs7(PKCS7_new());
  PKCS7_set_type(pkcs7.get(), NID_pkcs7_signed);
  PKCS7_content_new(pkcs7.get(), NID_pkcs7_data);
  PKCS7_add_certificate(pkcs7.get(), cert.get());
  unsigned char* p7der = nullptr;
  const int length = i2d_PKCS7(pkcs7.get(), &p7der);
  const auto fromPkcs7 = CertContext::FromEncoded(std::string(reinterpret_cast<char*>(p7der), length));
  // i2d_PKCS7 allocated p7der, so it is freed with OPENSSL_free once its bytes have been copied
  // into the string.
  OPENSSL_free(p7der);
  ASSERT_TRUE(fromPkcs7);
  EXPECT_EQ(fromPkcs7->der(), der);

  SetLastError(0);
  // Bytes that are not ASN.1 fail with kCryptErrAsn1BadTag. Valid DER followed by trailing bytes
  // is also refused.
  EXPECT_FALSE(CertContext::FromEncoded("not a certificate"));
  EXPECT_EQ(GetLastError(), kCryptErrAsn1BadTag);
  EXPECT_FALSE(CertContext::FromEncoded(der + "junk"));
}

TEST(CertificateFileTest, ReadsDerPemAndBareBase64) {
  testing_support::TempDir dir;
  testpki::TestCa ca;
  const auto key = testpki::MakeRsaKey(1024);
  const auto cert = ca.Issue(key.get(), {{"CN", "service"}});
  const std::string der = testpki::ToDer(cert.get());
  std::string pem = testpki::ToPem(cert.get());
  // bare drops the BEGIN line and everything from the END marker on, keeping the base64 lines.
  // flat is the same base64 on a single line.
  std::string bare = pem.substr(pem.find('\n') + 1);
  bare = bare.substr(0, bare.find("-----"));
  std::string flat = bare;
  std::erase(flat, '\n');

  const struct {
    const char* name;
    std::string bytes;
  } files[] = {{"der", der}, {"pem", pem}, {"bare", bare}, {"flat", flat}};
  for (const auto& f : files) {
    testing_support::WriteFile(dir / f.name, f.bytes);
    // The same certificate must be read from each of the four forms.
    const auto read = ReadCertificateFile((dir / f.name).string());
    ASSERT_TRUE(read) << f.name;
    EXPECT_EQ(X509_cmp(read.get(), cert.get()), 0) << f.name;
  }
  testing_support::WriteFile(dir / "junk", "not a certificate at all");
  // Content that is not a certificate and a missing file both give an empty result.
  EXPECT_FALSE(ReadCertificateFile((dir / "junk").string()));
  EXPECT_FALSE(ReadCertificateFile((dir / "missing").string()));
}

}  // namespace
