#include <gtest/gtest.h>

#include <openssl/x509.h>

#include "core/cert_subject_fields.h"
#include "platform/openssl_handles.h"

namespace {

ossl::X509Ptr CertificateWithSubject(const std::vector<std::pair<const char*, const char*>>& entries) {
  ossl::X509Ptr cert(X509_new());
  X509_NAME* name = X509_get_subject_name(cert.get());
  for (const auto& [field, value] : entries) {
    X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value), -1, -1, 0);
  }
  return cert;
}

TEST(GetCertSubjectFieldsTest, ReadsEachAttributeAndLeavesMissingOnesEmpty) {
  const auto cert = CertificateWithSubject({{"C", "VN"},
                                            {"ST", "Hà Nội"},
                                            {"L", "Cầu Giấy"},
                                            {"O", "Công ty A"},
                                            {"CN", "Nguyễn Văn A"},
                                            {"emailAddress", "a@example.vn"}});
  CertSubjectFields fields;
  fields.ou = L"stale";
  ASSERT_EQ(GetCertSubjectFields(cert.get(), fields), 0);
  EXPECT_EQ(fields.c, L"VN");
  EXPECT_EQ(fields.st, L"Hà Nội");
  EXPECT_EQ(fields.l, L"Cầu Giấy");
  EXPECT_EQ(fields.o, L"Công ty A");
  EXPECT_EQ(fields.cn, L"Nguyễn Văn A");
  EXPECT_EQ(fields.e, L"a@example.vn");
  EXPECT_EQ(fields.ou, L"");
  EXPECT_EQ(fields.t, L"");
  EXPECT_EQ(fields.telephoneNumber, L"");
}

TEST(GetCertSubjectFieldsTest, TitleAndTelephone) {
  const auto cert = CertificateWithSubject({{"title", "Giám đốc"}, {"telephoneNumber", "0912345678"}, {"CN", "B"}});
  CertSubjectFields fields;
  ASSERT_EQ(GetCertSubjectFields(cert.get(), fields), 0);
  EXPECT_EQ(fields.t, L"Giám đốc");
  EXPECT_EQ(fields.telephoneNumber, L"0912345678");
}

TEST(GetCertSubjectFieldsTest, NoCertificateFails) {
  CertSubjectFields fields;
  EXPECT_EQ(GetCertSubjectFields(nullptr, fields), -1);
}

}  // namespace
