#include <openssl/evp.h>

#include <set>
#include <string>
#include <utility>

#include "platform/install_settings.h"
#include "testbed/token/fixture/token_objects.h"
#include "tests/testbed_token/module_test.h"

namespace {

using tokenbed::AttributeTemplate;

class FixtureTest : public ModuleTest {
 protected:
  CK_OBJECT_HANDLE FindOne(CK_SESSION_HANDLE session, CK_OBJECT_CLASS objectClass, const std::string& container) {
    const auto found =
        Find(session, AttributeTemplate().Ulong(CKA_CLASS, objectClass).Bytes(CKA_CONTAINER_NAME, container));
    EXPECT_EQ(found.size(), 1u) << "class " << objectClass << ", container " << container;
    return found.empty() ? 0 : found[0];
  }
};

bool VerifiesWith(X509* certificate, const std::string& data, const std::string& signature) {
  ossl::MdCtx context(EVP_MD_CTX_new());
  return EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, X509_get0_pubkey(certificate)) == 1 &&
         EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

TEST_F(FixtureTest, KeyPairAndCertificateShareContainerAndIdAndKeepTheirSerialBytes) {
  const auto token = bed.CreateToken({.label = "Holder token"});
  struct Case {
    tokenbed::KeyPairSpec wanted;
    std::string serialDer;
  };
  const Case cases[] = {
      {{.subject = {{"C", "VN"}, {"CN", "Nguyễn Văn A"}}, .certificateSerialHex = "0A1B2C",
        .containerName = "kw-first", .keyBits = 1024},
       std::string("\x02\x03\x0a\x1b\x2c", 5)},
      // The high bit of the first byte set: DER puts a 00 byte in front.
      {{.subject = {{"CN", "Trần Thị B"}}, .certificateSerialHex = "8A1B2C", .containerName = "kw-second",
        .keyBits = 1024},
       std::string("\x02\x04\x00\x8a\x1b\x2c", 6)},
  };
  std::vector<tokenbed::KeyPairOnToken> pairs;
  for (const Case& c : cases) pairs.push_back(bed.AddKeyPair(token, c.wanted));
  ASSERT_EQ(Initialize(), CKR_OK);
  const CK_SESSION_HANDLE session = OpenSession(token);
  ASSERT_EQ(Login(session, CKU_USER, token.userPin), CKR_OK);

  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const auto& pair = pairs[i];
    SCOPED_TRACE(pair.containerName);
    const CK_OBJECT_HANDLE certificate = FindOne(session, CKO_CERTIFICATE, pair.containerName);
    const CK_OBJECT_HANDLE publicKey = FindOne(session, CKO_PUBLIC_KEY, pair.containerName);
    const CK_OBJECT_HANDLE privateKey = FindOne(session, CKO_PRIVATE_KEY, pair.containerName);
    for (const CK_OBJECT_HANDLE object : {certificate, publicKey, privateKey}) {
      EXPECT_EQ(Attribute(session, object, CKA_ID), pair.id);
    }
    EXPECT_EQ(Attribute(session, certificate, CKA_SERIAL_NUMBER), cases[i].serialDer);
    EXPECT_EQ(Attribute(session, certificate, CKA_VALUE), testpki::ToDer(pair.certificate.get()));
    EXPECT_EQ(Attribute(session, certificate, CKA_SUBJECT),
              tokenbed::NameDer(X509_get_subject_name(pair.certificate.get())));
    EXPECT_EQ(Attribute(session, privateKey, CKA_MODULUS), tokenbed::RsaModulus(pair.key.get()));

    // The private key on the token signs for the certificate's key.
    CK_MECHANISM mechanism{CKM_SHA256_RSA_PKCS, nullptr, 0};
    std::string data = "confirmation document";
    ASSERT_EQ(f().C_SignInit(session, &mechanism, privateKey), CKR_OK);
    std::string signature(256, '\0');
    CK_ULONG length = signature.size();
    ASSERT_EQ(f().C_Sign(session, reinterpret_cast<CK_BYTE*>(data.data()), data.size(),
                         reinterpret_cast<CK_BYTE*>(signature.data()), &length),
              CKR_OK);
    signature.resize(length);
    EXPECT_TRUE(VerifiesWith(pair.certificate.get(), data, signature));
  }
}

// What the bed shows of each object: a long certificate whole (past the first reading's buffer), each
// key by its public value, RSA or EC, private or public.
TEST_F(FixtureTest, ObjectsShowLongCertificatesWholeAndKeysByTheirPublicValues) {
  const auto token = bed.CreateToken();
  const ossl::PKey rsa = testpki::MakeRsaKey(1024);
  const ossl::PKey ec = testpki::MakeEcKey();
  testpki::CertificateOptions wordy;
  for (int i = 0; i < 120; ++i) wordy.dnsNames.push_back("host-" + std::to_string(i) + ".long.example");
  const ossl::X509Ptr longCertificate = bed.ca().Issue(rsa.get(), {{"CN", "Long"}}, wordy);
  ASSERT_GT(testpki::ToDer(longCertificate.get()).size(), 2048u);
  bed.AddKeyPair(token, {.key = rsa.get(), .withCertificate = false});
  bed.AddCertificate(token, longCertificate.get());
  bed.AddKeyPair(token, {.key = ec.get(), .withCertificate = false});

  std::multiset<std::string> certificates;
  std::multiset<std::pair<CK_OBJECT_CLASS, std::string>> keys;
  for (const tokenbed::ObjectView& view : bed.Objects(token)) {
    if (view.objectClass == CKO_CERTIFICATE) certificates.insert(view.value);
    if (view.objectClass != CKO_CERTIFICATE) keys.insert({view.objectClass, view.publicValue});
  }
  EXPECT_EQ(certificates, std::multiset<std::string>{testpki::ToDer(longCertificate.get())});
  const std::string rsaValue = tokenbed::PublicValue(rsa.get());
  const std::string ecValue = tokenbed::PublicValue(ec.get());
  EXPECT_EQ(keys, (std::multiset<std::pair<CK_OBJECT_CLASS, std::string>>{
                      {CKO_PRIVATE_KEY, rsaValue}, {CKO_PUBLIC_KEY, rsaValue}, {CKO_PRIVATE_KEY, ecValue},
                      {CKO_PUBLIC_KEY, ecValue}}));
}

TEST_F(FixtureTest, TokensAreFoundByLabelOrSerialAndHeldSideBySide) {
  const auto a = bed.CreateToken({.label = "Token A"});
  const auto b = bed.CreateToken({.label = "Token B", .inserted = false});
  EXPECT_EQ(a.serial.size(), 16u);
  EXPECT_NE(a.serial, b.serial);

  const auto foundA = bed.FindByLabel("Token A");
  ASSERT_TRUE(foundA);
  EXPECT_EQ(foundA->serial, a.serial);
  EXPECT_TRUE(foundA->inserted);
  const auto foundB = bed.FindBySerial(b.serial);
  ASSERT_TRUE(foundB);
  EXPECT_EQ(foundB->label, "Token B");
  EXPECT_FALSE(foundB->inserted);
  EXPECT_FALSE(bed.FindByLabel("Token C"));

  ASSERT_EQ(Initialize(), CKR_OK);
  EXPECT_TRUE(module.SlotOf(a.serial));
  EXPECT_FALSE(module.SlotOf(b.serial));
  bed.Insert(b.serial);
  EXPECT_TRUE(module.SlotOf(a.serial));
  EXPECT_TRUE(module.SlotOf(b.serial));
}

TEST_F(FixtureTest, TokensCanBeMadeAndFilledWhileTheModuleIsInUse) {
  const auto first = bed.CreateToken({.label = "First"});
  ASSERT_EQ(Initialize(), CKR_OK);
  const CK_SESSION_HANDLE firstSession = OpenSession(first);
  ASSERT_EQ(Login(firstSession, CKU_USER, first.userPin), CKR_OK);

  const auto late = bed.CreateToken({.label = "Late"});
  bed.AddKeyPair(first, {.containerName = "added", .keyBits = 1024, .withPublicKey = false});
  bed.AddKeyPair(late, {.containerName = "late", .keyBits = 1024});
  bed.AddCertificate(late, bed.ca().certificate(), {.containerName = "issuer", .label = "Test CA"});
  ASSERT_TRUE(module.SlotOf(late.serial));
  EXPECT_NE(FindOne(firstSession, CKO_PRIVATE_KEY, "added"), 0u);
  EXPECT_EQ(bed.Objects(first).size(), 2u);

  // The fixture's own sessions leave the module's login as it was.
  CK_SESSION_INFO info{};
  ASSERT_EQ(f().C_GetSessionInfo(firstSession, &info), CKR_OK);
  EXPECT_EQ(info.state, static_cast<CK_STATE>(CKS_RW_USER_FUNCTIONS));

  ASSERT_EQ(f().C_Finalize(nullptr), CKR_OK);
  ASSERT_EQ(Initialize(), CKR_OK);
  const CK_SESSION_HANDLE lateSession = OpenSession(late);
  ASSERT_EQ(Login(lateSession, CKU_USER, late.userPin), CKR_OK);
  EXPECT_NE(FindOne(lateSession, CKO_CERTIFICATE, "late"), 0u);
  const CK_OBJECT_HANDLE issuer = FindOne(lateSession, CKO_CERTIFICATE, "issuer");
  EXPECT_EQ(Attribute(lateSession, issuer, CKA_LABEL), "Test CA");
  const auto objects = bed.Objects(late);
  EXPECT_EQ(objects.size(), 4u);
  for (const auto& object : objects) {
    EXPECT_EQ(object.containerName, object.label == "Test CA" ? "issuer" : "late");
  }
}

TEST_F(FixtureTest, PresetPinTriesAndTheModulePathSettingReachTheProgram) {
  const auto token = bed.CreateToken();
  bed.SetPinTries(token.serial, {.user = {5, 1}, .so = {3, 3}});
  tokenbed::TokenBed::UseModule(environment);
  EXPECT_EQ(install::Get(install::kModulePath), tokenbed::ModulePath());

  ASSERT_EQ(Initialize(), CKR_OK);
  PinInfo info{};
  ASSERT_EQ(vendor().EP_GetPinInfo(SlotOf(token), &info), CKR_OK);
  EXPECT_EQ((std::vector<int>{info.soMaxTries, info.soTriesLeft, info.userMaxTries, info.userTriesLeft}),
            (std::vector<int>{3, 3, 5, 1}));
  EXPECT_TRUE(TokenInfo(token).flags & CKF_USER_PIN_FINAL_TRY);
}

}  // namespace

namespace {

// Tests that run one after another in one process each get a clean SoftHSM2, even when one of them
// unloads the module without finalising it.
TEST(TokenBedTest, ModuleUnloadedWhileInitialisedLeavesSoftHsmToTheNextBed) {
  testing_support::TestEnvironment environment;
  {
    tokenbed::TokenBed first;
    first.CreateToken();
    tokenbed::LoadedModule module(tokenbed::ModulePath());
    ASSERT_EQ(module.functions().C_Initialize(nullptr), CKR_OK);
  }
  tokenbed::TokenBed second;
  const auto token = second.CreateToken({.label = "Second"});
  EXPECT_FALSE(std::filesystem::is_empty(second.tokenFolder()));
  const auto found = second.FindBySerial(token.serial);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->label, "Second");
  EXPECT_FALSE(second.FindByLabel(tokenbed::TokenSpec().label));
}

}  // namespace
