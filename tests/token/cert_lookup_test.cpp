#include "core/base64.h"
#include "platform/install_settings.h"
#include "platform/text_convert.h"
#include "tests/token/token_layer_test.h"
#include "token/cert_lookup.h"
#include "token/cert_names.h"

namespace {

std::wstring LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return Utf8ToWide(text);
}

class CertLookupTest : public LoggedInTokenTest {
 protected:
  void SetUp() override {
    LoggedInTokenTest::SetUp();
    onToken = testpki::ToDer(bed.AddKeyPair(token, {.certificateSerialHex = "8A1B2C", .containerName = "kw-a",
                                                    .keyBits = 1024})
                                 .certificate.get());
    const ossl::PKey key = testpki::MakeRsaKey(1024);
    testpki::CertificateOptions options;
    options.serialHex = "0102";
    inStore = testpki::ToDer(bed.ca().Issue(key.get(), {{"CN", "In the store"}}, options).get());
    const auto store = environment.dir() / "my-store";
    std::filesystem::create_directories(store);
    testing_support::WriteFile(store / "a.cer", inStore);
    testing_support::WriteFile(store / "b.txt", "not a certificate");
    environment.Set(std::string(install::kCertificateStorePath), store.string());
  }
  std::string onToken;
  std::string inStore;
};

TEST_F(CertLookupTest, TheStoreFirstThenTheToken) {
  EXPECT_EQ(FindCertByThumbprint(LowerCase(GetCertThumbprint(inStore))), Base64EncodeStd(inStore));
  EXPECT_EQ(LogCount("Try find by PKCS#11"), 0);

  EXPECT_EQ(FindCertByThumbprint(LowerCase(GetCertThumbprint(onToken))), Base64EncodeStd(onToken));
  EXPECT_EQ(LogCount("Try find by PKCS#11"), 1);

}

// A serial text names a certificate as the service writes it, case ignored.
TEST_F(CertLookupTest, ASerialTextMatchesAsTheServiceWritesIt) {
  const CertContextPtr tokens = CertContext::FromEncoded(onToken);
  // The serial text keeps the 00 byte that DER puts before a high first byte.
  EXPECT_TRUE(MatchSerial(L"008A1B2C")(*tokens));
  EXPECT_TRUE(MatchSerial(L"008a1b2c")(*tokens));
  EXPECT_FALSE(MatchSerial(L"8a1b2c")(*tokens));
  EXPECT_FALSE(MatchSerial(L"")(*tokens));

  // Serial texts are as long as their serial, beyond the 24 bytes a fixed buffer would hold.
  const std::string longSerial = "7F" + std::string(58, 'A');
  const ossl::PKey key = testpki::MakeRsaKey(1024);
  testpki::CertificateOptions options;
  options.serialHex = longSerial;
  const CertContextPtr longOne =
      CertContext::FromEncoded(testpki::ToDer(bed.ca().Issue(key.get(), {{"CN", "Long serial"}}, options).get()));
  EXPECT_TRUE(MatchSerial(Utf8ToWide(longSerial))(*longOne));
}

TEST_F(CertLookupTest, NotFoundIsLoggedWithTheName) {
  EXPECT_EQ(FindCertByThumbprint(L"00112233"), "");
  EXPECT_EQ(LogCount("Not found Thumbprint: 00112233"), 1);
}

TEST_F(CertLookupTest, AStoreThatCannotBeOpenedEndsTheSearch) {
  environment.Set(std::string(install::kCertificateStorePath), (environment.dir() / "missing").string());
  EXPECT_EQ(FindCertByThumbprint(Utf8ToWide(GetCertThumbprint(onToken))), "");
  EXPECT_EQ(LogCount("Try find by PKCS#11"), 0);
  EXPECT_EQ(LogCount("Not found Thumbprint: "), 1);

  environment.Remove(std::string(install::kCertificateStorePath));  // no store set: an empty one
  EXPECT_EQ(FindCertByThumbprint(Utf8ToWide(GetCertThumbprint(onToken))), Base64EncodeStd(onToken));
}

}  // namespace
