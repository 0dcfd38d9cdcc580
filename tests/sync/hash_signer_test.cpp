// The certificate whose key signs a hash the service sends: named once among the "MY" store's
// certificates and the token's, both read whole.
#include <cwctype>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "flows/hash_signer.h"
#include "platform/install_settings.h"
#include "platform/text_convert.h"
#include "tests/token/token_layer_test.h"
#include "token/cert_names.h"

namespace {

class HashSignerTest : public OneCertificateTokenTest {
 protected:
  void SetUp() override {
    OneCertificateTokenTest::SetUp();
    const ossl::PKey key = testpki::MakeRsaKey(1024);
    testpki::CertificateOptions options;
    options.serialHex = "0102";
    inStore = testpki::ToDer(bed.ca().Issue(key.get(), {{"CN", "In the store"}}, options).get());
  }
  // The "MY" store: a folder holding the store's certificate and a file that is none, a folder that is
  // not there, or none set (an empty store).
  enum class Store { Holding, Missing, NotSet };
  void UseStore(Store store) {
    const std::string setting(install::kCertificateStorePath);
    const auto folder = environment.dir() / "my-store";
    switch (store) {
      case Store::Holding:
        std::filesystem::create_directories(folder);
        testing_support::WriteFile(folder / "a.cer", inStore);
        testing_support::WriteFile(folder / "b.txt", "not a certificate");
        environment.Set(setting, folder.string());
        break;
      case Store::Missing:
        environment.Set(setting, (environment.dir() / "missing").string());
        break;
      case Store::NotSet:
        environment.Remove(setting);
        break;
    }
  }
  static std::wstring ThumbprintOf(const std::string& der) { return Utf8ToWide(GetCertThumbprint(der)); }
  static std::wstring LowerCaseThumbprintOf(const std::string& der) {
    std::wstring thumbprint = ThumbprintOf(der);
    for (wchar_t& c : thumbprint) c = static_cast<wchar_t>(std::towlower(c));
    return thumbprint;
  }

  std::string inStore;
};

// Each row: the store, the signer's name, and the certificate named (empty: none). A thumbprint names a
// certificate of the store or of the token, case ignored; a store that cannot be opened names none, as a
// certificate not read might be the one meant.
TEST_F(HashSignerTest, TheStoresCertificatesAndTheTokensAreReadWholeBeforeOneIsNamed) {
  const IssuersMeantSource noIssuers = [] { return IssuersMeant{}; };
  const struct {
    const char* name;
    Store store;
    CertificateNaming naming;
    std::string named;
  } cases[] = {
      {"in the store", Store::Holding, {ThumbprintOf(inStore), L""}, inStore},
      {"on the token, in lower case", Store::Holding, {LowerCaseThumbprintOf(onToken), L""}, onToken},
      {"in neither", Store::Holding, {L"00112233", L""}, ""},
      {"no name", Store::Holding, {L"", L""}, ""},
      {"the store cannot be opened", Store::Missing, {ThumbprintOf(onToken), L""}, ""},
      {"no store set: an empty one", Store::NotSet, {ThumbprintOf(onToken), L""}, onToken},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseStore(c.store);
    const CertContextPtr signer = HashSigner(c.naming, noIssuers);
    EXPECT_EQ(signer ? signer->der() : std::string(), c.named);
  }
  EXPECT_EQ(LogCount("Thumbprint 00112233 is on no certificate of the token"), 1);
  EXPECT_EQ(LogCount("No signer is named: the certificate store or the token could not be read"), 1);
}

}  // namespace
