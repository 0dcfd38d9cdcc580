#include "platform/text_convert.h"
#include "tests/token/token_layer_test.h"
#include "token/cert_lookup.h"
#include "token/cert_names.h"

namespace {

using CertLookupTest = OneCertificateTokenTest;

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

}  // namespace
