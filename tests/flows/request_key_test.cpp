// The key of a certificate request on a stand-in token: made on the token, in software with its backup
// for the service, restored or taken as it is; and what each end of an attempt leaves on the token.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <openssl/x509.h>

#include "core/base64.h"
#include "core/key_backup.h"
#include "core/lang_text.h"
#include "core/service_enums.h"
#include "flows/request_key.h"
#include "platform/text_convert.h"
#include "testbed/pki/test_pki.h"
#include "tests/support/service_keys.h"
#include "tests/support/temp_dir.h"
#include "tests/token/token_layer_test.h"
#include "token/p11_objects.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"

namespace {

constexpr char kPassword[] = "client-password";

// The token's key containers: public keys and private keys.
struct KeyContainers {
  std::vector<std::wstring> publicKeys;
  std::vector<std::wstring> privateKeys;

  bool Holds(const std::wstring& container) const {
    return std::count(publicKeys.begin(), publicKeys.end(), container) == 1 &&
           std::count(privateKeys.begin(), privateKeys.end(), container) == 1;
  }
  bool Lacks(const std::wstring& container) const {
    return std::count(publicKeys.begin(), publicKeys.end(), container) == 0 &&
           std::count(privateKeys.begin(), privateKeys.end(), container) == 0;
  }
  bool operator==(const KeyContainers&) const = default;
};

KeyContainers ReadKeyContainers() {
  KeyContainers containers;
  P11ReadPublicKeyContainers(containers.publicKeys);
  P11ReadPrivateKeyContainers(containers.privateKeys);
  return containers;
}

ossl::X509ReqPtr DecodeRequest(const std::wstring& base64) {
  return testpki::RequestFromDer(Base64DecodeAny(base64));
}

class RequestKeyTest : public LoggedInTokenTest {
 protected:
  void SetUp() override {
    LoggedInTokenTest::SetUp();
    // The service's certificate and the client's key container (the one that opens the backups here).
    const auto certificate = bed.ca().Issue(clientKey.get(), {{"CN", "service"}});
    testing_support::UseServiceKeys(environment, clientKey.get(), certificate.get(), kPassword);
    // Keys that are not the attempt's: a certificate's key pair and a pair without a certificate.
    bed.AddKeyPair(token, {.containerName = "certified", .keyBits = 1024});
    bed.AddKeyPair(token, {.containerName = "earlier", .keyBits = 1024, .withCertificate = false});
  }

  // The key inside a backup, read with the client key.
  static ossl::PKey KeyOfBackup(const std::wstring& backup) {
    const std::string der = Base64DecodeAny(RsaDecryptWithEmbeddedKey(backup));
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    return ossl::PKey(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size())));
  }

  static SecretText Pkcs8Of(EVP_PKEY* key) {
    return SecretText(Utf8ToWide(Base64EncodeStd(testpki::PrivateKeyToPkcs8Der(key))));
  }

  ossl::PKey clientKey = testpki::MakeRsaKey(2048);
  KeptRequestKey kept;
};

TEST_F(RequestKeyTest, EachOriginGivesAKeyThatSignsItsRequestAndCarriesItsBackupWhenAsked) {
  const ossl::PKey restored = testpki::MakeRsaKey(1024);
  const struct {
    const char* name;
    std::function<RequestKeyChoice()> choice;
    bool backup;
  } cases[] = {
      {"on the token", [] { return RequestKeyChoice::TokenPair(1024); }, false},
      {"in software", [] { return RequestKeyChoice::SoftwareKey(1024); }, true},
      {"restored, backed up", [&] { return RequestKeyChoice::Restored(Pkcs8Of(restored.get()), true); }, true},
      {"restored", [&] { return RequestKeyChoice::Restored(Pkcs8Of(restored.get()), false); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyContainers before = ReadKeyContainers();
    RequestKeyResult made = MakeRequestKey(c.choice(), kept);
    ASSERT_TRUE(made.key) << WideToUtf8(made.failure);
    EXPECT_TRUE(made.key->isNew());
    EXPECT_TRUE(ReadKeyContainers().Holds(made.key->container()));

    const ossl::X509ReqPtr request = DecodeRequest(made.key->CreateCsr(L"CN=\"Holder\", C=VN"));
    ASSERT_TRUE(request);
    EVP_PKEY* requestKey = X509_REQ_get0_pubkey(request.get());
    EXPECT_EQ(X509_REQ_verify(request.get(), requestKey), 1);
    if (std::string(c.name).starts_with("restored")) {
      EXPECT_EQ(EVP_PKEY_eq(requestKey, restored.get()), 1);
    }

    ws::CertificateRequest record;
    made.key->AddBackupTo(record);
    EXPECT_EQ(made.key->hasBackup(), c.backup);
    if (c.backup) {
      ASSERT_TRUE(record.pkcs8PrivateKey);
      const ossl::PKey backedUp = KeyOfBackup(*record.pkcs8PrivateKey);
      ASSERT_TRUE(backedUp);
      EXPECT_EQ(EVP_PKEY_eq(backedUp.get(), requestKey), 1) << "the backup is the request's key";
      EXPECT_EQ(record.encryptionKey, std::wstring());
      EXPECT_EQ(record.encryptionId, 3);
    } else {
      EXPECT_FALSE(record.pkcs8PrivateKey);
      EXPECT_FALSE(record.encryptionKey);
      EXPECT_EQ(record.encryptionId, 0);
    }
    made.key->Remove();
    EXPECT_EQ(ReadKeyContainers(), before) << "only the attempt's own key went";
  }
}

// A request for a key: the kept key of one is never taken for another.
RequestKeyChoice For(RequestKeyChoice choice, int requestId, const wchar_t* sessionId = L"session-1") {
  choice.request = {.requestType = REISSUE, .requestId = requestId, .sessionId = sessionId};
  return choice;
}

TEST_F(RequestKeyTest, AnAttemptsEndDecidesWhatStaysAndAnUndeliveredKeyIsUsedAgain) {
  const KeyContainers before = ReadKeyContainers();
  std::wstring container;
  std::wstring backup;
  {
    RequestKeyResult made = MakeRequestKey(For(RequestKeyChoice::SoftwareKey(1024), 7), kept);
    ASSERT_TRUE(made.key);
    container = made.key->container();
    ws::CertificateRequest record;
    made.key->AddBackupTo(record);
    backup = record.pkcs8PrivateKey.value_or(L"");
    made.key->KeepForNextAttempt();  // sendCsr failed in transport
  }
  EXPECT_FALSE(kept.empty());
  EXPECT_TRUE(ReadKeyContainers().Holds(container));

  {
    // The page's next attempt sends the same key and the same backup. The service refuses it (a
    // duplicate, say), but the first sending may still bring a certificate: the key stays, kept again.
    RequestKeyResult again = MakeRequestKey(For(RequestKeyChoice::SoftwareKey(1024), 7), kept);
    ASSERT_TRUE(again.key);
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(again.key->container(), container);
    ws::CertificateRequest record;
    again.key->AddBackupTo(record);
    EXPECT_EQ(record.pkcs8PrivateKey, backup);
    again.key->Remove();
  }
  EXPECT_FALSE(kept.empty());
  EXPECT_TRUE(ReadKeyContainers().Holds(container)) << "a sent request's key stays while it may be answered";

  {
    RequestKeyResult accepted = MakeRequestKey(For(RequestKeyChoice::SoftwareKey(1024), 7), kept);
    ASSERT_TRUE(accepted.key);
    EXPECT_EQ(accepted.key->container(), container);
    accepted.key->KeepForRequest();
  }
  EXPECT_TRUE(kept.empty());
  EXPECT_TRUE(ReadKeyContainers().Holds(container)) << "an accepted request keeps its key";

  {
    // A key made by an attempt whose request was refused goes.
    RequestKeyResult refused = MakeRequestKey(For(RequestKeyChoice::TokenPair(1024), 8), kept);
    ASSERT_TRUE(refused.key);
    refused.key->Remove();
  }
  KeyContainers expected = before;
  expected.publicKeys.push_back(container);
  expected.privateKeys.push_back(container);
  EXPECT_EQ(ReadKeyContainers(), expected);

  {
    // A key the token already held is never removed, whatever the end.
    RequestKeyResult existing = MakeRequestKey(RequestKeyChoice::Existing(L"certified"), kept);
    ASSERT_TRUE(existing.key);
    EXPECT_FALSE(existing.key->isNew());
    EXPECT_FALSE(existing.key->hasBackup());
    EXPECT_FALSE(DecodeRequest(existing.key->CreateCsr(L"CN=\"Holder\", C=VN")) == nullptr);
  }
  EXPECT_TRUE(ReadKeyContainers().Holds(L"certified"));
  EXPECT_TRUE(ReadKeyContainers().Holds(L"earlier"));
}

// A kept key belongs to one request with one key: any other attempt leaves it on the token and in the
// page's keeping, and makes the key it asks for.
TEST_F(RequestKeyTest, AKeptKeyIsUsedAgainOnlyForItsOwnRequestAndKey) {
  // Each case restores keys of its own: the same key imported twice would be one key pair twice.
  const ossl::PKey keyA = testpki::MakeRsaKey(1024);
  const ossl::PKey keyA2 = testpki::MakeRsaKey(1024);
  const ossl::PKey keyB = testpki::MakeRsaKey(1024);
  const auto restore = [&](const ossl::PKey& key) { return RequestKeyChoice::Restored(Pkcs8Of(key.get()), true); };
  const struct {
    const char* name;
    std::function<RequestKeyChoice()> first;
    std::function<RequestKeyChoice()> next;
    bool reused;
  } cases[] = {
      {"the same request made the same way", [] { return For(RequestKeyChoice::TokenPair(1024), 7); },
       [] { return For(RequestKeyChoice::TokenPair(1024), 7); }, true},
      {"another request", [] { return For(RequestKeyChoice::TokenPair(1024), 7); },
       [] { return For(RequestKeyChoice::TokenPair(1024), 8); }, false},
      {"another session", [] { return For(RequestKeyChoice::TokenPair(1024), 7); },
       [] { return For(RequestKeyChoice::TokenPair(1024), 7, L"session-2"); }, false},
      {"made another way", [] { return For(RequestKeyChoice::TokenPair(1024), 7); },
       [] { return For(RequestKeyChoice::SoftwareKey(1024), 7); }, false},
      {"another size", [] { return For(RequestKeyChoice::TokenPair(1024), 7); },
       [] { return For(RequestKeyChoice::TokenPair(2048), 7); }, false},
      {"the same restored key", [&] { return For(restore(keyA), 7); }, [&] { return For(restore(keyA), 7); }, true},
      // The first restore's answer was lost; the service sent another backup for the next one.
      {"another restored key", [&] { return For(restore(keyA2), 7); }, [&] { return For(restore(keyB), 7); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeptRequestKey page;
    std::wstring first;
    {
      RequestKeyResult made = MakeRequestKey(c.first(), page);
      ASSERT_TRUE(made.key) << WideToUtf8(made.failure);
      first = made.key->container();
      made.key->KeepForNextAttempt();
    }
    RequestKeyResult next = MakeRequestKey(c.next(), page);
    ASSERT_TRUE(next.key) << WideToUtf8(next.failure);
    EXPECT_EQ(next.key->container() == first, c.reused);
    EXPECT_EQ(page.empty(), c.reused) << "a key that does not fit stays in the page's keeping";
    if (!c.reused && std::string(c.name) == "another restored key") {
      const ossl::X509ReqPtr request = DecodeRequest(next.key->CreateCsr(L"CN=\"Holder\", C=VN"));
      ASSERT_TRUE(request);
      EXPECT_EQ(EVP_PKEY_eq(X509_REQ_get0_pubkey(request.get()), keyB.get()), 1) << "the request carries key B";
    }
    next.key->KeepForRequest();
    EXPECT_TRUE(ReadKeyContainers().Holds(first)) << "its request may still be at the service";
  }
}

// A kept key belongs to the token it was made on: after a token swap the attempt makes its own key on
// the token in use, and the first token keeps the kept key.
TEST_F(TokenLayerTest, AfterATokenSwapAKeptKeyStaysOnItsTokenAndANewKeyIsMade) {
  const tokenbed::Token first = bed.CreateToken({.label = "First"});
  const tokenbed::Token second = bed.CreateToken({.label = "Second", .inserted = false});
  LoadAndOpenSession();
  ASSERT_EQ(P11LoginUser(Utf8ToWide(first.userPin)), CKR_OK);
  KeptRequestKey kept;
  std::wstring container;
  {
    RequestKeyResult made = MakeRequestKey(For(RequestKeyChoice::TokenPair(1024), 7), kept);
    ASSERT_TRUE(made.key);
    container = made.key->container();
    made.key->KeepForNextAttempt();
  }

  bed.Remove(first.serial);
  bed.Insert(second.serial);
  // The session on the gone token's slot fails once and drops the slot list, as after any removal.
  if (P11OpenSession() != 0) {
    ASSERT_EQ(P11OpenSession(), 0);
  }
  ASSERT_EQ(P11LoginUser(Utf8ToWide(second.userPin)), CKR_OK);
  RequestKeyResult next = MakeRequestKey(For(RequestKeyChoice::TokenPair(1024), 7), kept);
  ASSERT_TRUE(next.key) << WideToUtf8(next.failure);
  EXPECT_NE(next.key->container(), container);
  EXPECT_FALSE(DecodeRequest(next.key->CreateCsr(L"CN=\"Holder\", C=VN")) == nullptr);
  EXPECT_FALSE(kept.empty());
  next.key->KeepForRequest();

  const auto onFirst = bed.Objects(first);
  const std::string name = WideToUtf8(container);
  EXPECT_EQ(std::count_if(onFirst.begin(), onFirst.end(),
                          [&](const tokenbed::ObjectView& object) { return object.containerName == name; }),
            2)
      << "the first token keeps both halves of the kept key";
}

TEST_F(RequestKeyTest, FailuresLeaveNothingOfTheAttemptOnTheToken) {
  const ossl::PKey restored = testpki::MakeRsaKey(1024);
  const struct {
    const char* name;
    std::function<RequestKeyChoice()> choice;
    bool withoutServiceCertificate;
  } cases[] = {
      {"key size 1000 on the token", [] { return RequestKeyChoice::TokenPair(1000); }, false},
      {"key size 1000 in software", [] { return RequestKeyChoice::SoftwareKey(1000); }, false},
      {"no service certificate for the backup", [] { return RequestKeyChoice::SoftwareKey(1024); }, true},
      {"restored backup without service certificate",
       [&] { return RequestKeyChoice::Restored(Pkcs8Of(restored.get()), true); }, true},
      {"restored text that is no key", [] { return RequestKeyChoice::Restored(SecretText(L"bm90IGEga2V5"), false); },
       false},
      {"nothing restored", [] { return RequestKeyChoice::Restored(SecretText(), false); }, false},
      {"no existing container named", [] { return RequestKeyChoice::Existing(L""); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.withoutServiceCertificate) environment.Remove("ServiceCertificatePath");
    const KeyContainers before = ReadKeyContainers();
    const RequestKeyResult made = MakeRequestKey(c.choice(), kept);
    EXPECT_FALSE(made.key);
    EXPECT_FALSE(made.failure.empty());
    EXPECT_EQ(made.failure, LangText(L"184="));
    EXPECT_EQ(ReadKeyContainers(), before);
    environment.Set("ServiceCertificatePath", (environment.dir() / "service.cer").string());
  }
}

TEST_F(RequestKeyTest, TheKeyTextIsNeverLogged) {
  const ossl::PKey restored = testpki::MakeRsaKey(1024);
  const SecretText pkcs8 = Pkcs8Of(restored.get());
  const std::string text = WideToUtf8(pkcs8.str());
  RequestKeyResult made = MakeRequestKey(RequestKeyChoice::Restored(Pkcs8Of(restored.get()), true), kept);
  ASSERT_TRUE(made.key);
  made.key->Remove();
  const std::string log = LogText();
  EXPECT_EQ(log.find(text.substr(0, 40)), std::string::npos);
  EXPECT_EQ(log.find(text.substr(text.size() / 2, 40)), std::string::npos);
}

}  // namespace
