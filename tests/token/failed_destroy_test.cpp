// A destroy that answers a failure is judged by what the token holds afterwards: one that took effect
// anyway counts as done, one that did not, or whose object cannot be searched for again, does not.
#include <ostream>
#include <string>
#include <vector>

#include "platform/cert_context.h"
#include "testbed/token/fixture/token_objects.h"
#include "tests/token/token_layer_test.h"
#include "token/certificate_keys.h"
#include "token/p11_objects.h"

namespace {

constexpr char kStillThere[] = "The keys of the removed certificate may not all have been destroyed";
constexpr char kGoneAnyway[] = "The object is gone from the token although its destroy failed";
constexpr char kNotSearched[] = "After the failed destroy the token could not be searched again";

class FailedDestroyTest : public LoggedInTokenTest {
 protected:
  void SetUp() override {
    LoggedInTokenTest::SetUp();
    target = bed.AddKeyPair(token, {.subject = {{"CN", "Target"}}, .certificateSerialHex = "0A01",
                                    .containerName = "c1", .keyBits = 1024});
    other = bed.AddKeyPair(token, {.subject = {{"CN", "Other"}}, .certificateSerialHex = "0B01",
                                   .containerName = "c2", .keyBits = 1024});
  }

  bool OnToken(const X509* certificate) const {
    const std::string der = testpki::ToDer(certificate);
    for (const tokenbed::ObjectView& object : bed.Objects(token)) {
      if (object.objectClass == CKO_CERTIFICATE && object.value == der) return true;
    }
    return false;
  }
  int KeyObjectsOf(const tokenbed::KeyPairOnToken& pair) const { return bed.KeyObjectsOf(token, pair); }

  tokenbed::KeyPairOnToken target;
  tokenbed::KeyPairOnToken other;
};

struct DestroyCase {
  const char* name;
  unsigned destroysPassing;   // 0: the certificate's destroy fails; 1: its private key's
  bool takesEffect;
  int searchesBeforeFailing;  // the token's searches that pass before every later one fails; -1: none fails
  bool answer;                // P11DeleteCertificateWithKeys
  bool certificateLeft;
  int keyObjectsLeft;
  const char* logged;   // besides the destroy's failure
  bool keysSaidToStay;  // the log says a key of the removed certificate may be left
};

void PrintTo(const DestroyCase& c, std::ostream* out) { *out << c.name; }

class FailedCertificateDestroyTest : public FailedDestroyTest, public testing::WithParamInterface<DestroyCase> {};

// The certificate search and the search by value come before the certificate's destroy, the searches of
// the private and of the public keys before the keys' destroys.
const DestroyCase kCases[] = {
    {"CertificateTakesEffect", 0, true, -1, true, false, 0, kGoneAnyway, false},
    {"CertificateHasNoEffect", 0, false, -1, false, true, 2, nullptr, false},
    {"CertificateTakesEffectNoSearchAfterIt", 0, true, 2, false, false, 2, kNotSearched, false},
    {"PrivateKeyTakesEffect", 1, true, -1, true, false, 0, kGoneAnyway, false},
    {"PrivateKeyHasNoEffect", 1, false, -1, true, false, 1, nullptr, true},
    {"PrivateKeyTakesEffectNoSearchAfterIt", 1, true, 4, true, false, 0, kNotSearched, true},
};

TEST_P(FailedCertificateDestroyTest, TheCertificateAndItsKeysCountAsGoneByWhatTheTokenHolds) {
  const DestroyCase& c = GetParam();
  bed.InjectFailure({.call = "C_DestroyObject", .code = CKR_DEVICE_ERROR, .after = c.destroysPassing,
                     .perform = c.takesEffect});
  if (c.searchesBeforeFailing >= 0) {
    bed.InjectFailure({.call = "C_FindObjectsInit", .code = CKR_DEVICE_ERROR,
                       .after = static_cast<unsigned>(c.searchesBeforeFailing), .times = 0});
  }
  const CertContextPtr certificate = CertContext::FromEncoded(testpki::ToDer(target.certificate.get()));
  ASSERT_TRUE(certificate);

  EXPECT_EQ(P11DeleteCertificateWithKeys(*certificate), c.answer);

  bed.ClearFailures();
  EXPECT_EQ(LogCount("C_DestroyObject failed. rv= 0x00000030"), 1);
  if (c.logged) {
    EXPECT_EQ(LogCount(c.logged), 1);
  }
  EXPECT_EQ(LogCount(kStillThere), c.keysSaidToStay ? 1 : 0);
  EXPECT_EQ(OnToken(target.certificate.get()), c.certificateLeft);
  EXPECT_EQ(KeyObjectsOf(target), c.keyObjectsLeft);
  EXPECT_TRUE(OnToken(other.certificate.get()));
  EXPECT_EQ(KeyObjectsOf(other), 2);
}

INSTANTIATE_TEST_SUITE_P(EachDestroy, FailedCertificateDestroyTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DestroyCase>& info) { return std::string(info.param.name); });

TEST_F(FailedDestroyTest, DeletionsByContainerAndOfEveryObjectCountWhatTheTokenHolds) {
  bed.InjectFailure({.call = "C_DestroyObject", .code = CKR_DEVICE_ERROR, .perform = true});
  EXPECT_EQ(P11DeletePrivateKeyByContainer(L"c1"), CKR_OK);
  std::vector<std::wstring> names;
  ASSERT_TRUE(P11ReadPrivateKeyContainers(names));
  EXPECT_EQ(names, std::vector<std::wstring>{L"c2"});

  bed.InjectFailure({.call = "C_DestroyObject", .code = CKR_DEVICE_ERROR, .after = 1});
  EXPECT_FALSE(P11DeleteEveryObject(CKO_CERTIFICATE));  // the second certificate stays
  bed.InjectFailure({.call = "C_DestroyObject", .code = CKR_DEVICE_ERROR, .perform = true});
  EXPECT_TRUE(P11DeleteEveryObject(CKO_CERTIFICATE));
  EXPECT_FALSE(OnToken(target.certificate.get()));
  EXPECT_FALSE(OnToken(other.certificate.get()));
}

}  // namespace
