/*
 * Checks the object layer on a logged-in bed token. It covers reading certificates with their
 * common and container names, reading key container names, deleting by container or class, and
 * behaviour with no session or with concurrent readers. Key pairs come from bed.AddKeyPair through
 * ObjectsTest::AddPair, while objects the bed would refuse go straight through C_CreateObject in
 * CreateCertificateObject. CertificateList holds the three parallel lists that
 * P11ReadTokenCertificates fills and maps them container to name for comparison.
 */
#include <map>
#include <thread>

#include "platform/text_convert.h"
#include "tests/token/token_layer_test.h"
#include "token/cryptoki.h"
#include "token/p11_objects.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"

namespace {

// A certificate object made straight through the module, for values the bed would not store.
void CreateCertificateObject(const std::string& value, const std::string& containerName) {
  // The subject attribute is placeholder text, so any common name listed for this object has to
  // come from the certificate value itself.
  p11::AttributeTemplate attributes;
  attributes.Ulong(CKA_CLASS, CKO_CERTIFICATE)
      .Ulong(CKA_CERTIFICATE_TYPE, CKC_X_509)
      .Bool(CKA_TOKEN, true)
      .Bytes(CKA_SUBJECT, "not a name")
      .Bytes(CKA_VALUE, value)
      .Bytes(CKA_CONTAINER_NAME, containerName);
  CK_OBJECT_HANDLE object = 0;
  ASSERT_TRUE(p11::CreateObject(g_hSession, attributes, object).ok());
}

struct CertificateList {
  // Seeded with one stale entry each, so a Read that appended instead of replacing would leave the
  // lists out of step with certificates.
  std::vector<std::wstring> commonNames{L"stale"};
  std::vector<CertContextPtr> certificates;
  std::vector<std::wstring> containerNames{L"stale"};

  void Read() { P11ReadTokenCertificates(commonNames, certificates, containerNames); }
  // Container name -> common name, checking that the lists line up.
  std::map<std::wstring, std::wstring> ByContainer() const {
    EXPECT_EQ(commonNames.size(), certificates.size());
    EXPECT_EQ(containerNames.size(), certificates.size());
    std::map<std::wstring, std::wstring> pairs;
    // A repeated container name keeps the last common name, so the size checks above are what
    // catch lists of different lengths.
    for (std::size_t i = 0; i < certificates.size(); ++i) pairs[containerNames[i]] = commonNames[i];
    return pairs;
  }
};

class ObjectsTest : public LoggedInTokenTest {
 protected:
  void AddPair(const std::string& container, const std::string& commonName, bool withCertificate = true) {
    bed.AddKeyPair(token, {.subject = {{"CN", commonName}}, .containerName = container, .keyBits = 1024,
                           .withCertificate = withCertificate});
  }
};

// Two bed pairs, a certificate object whose value does not parse, and a valid certificate with an
// empty container. The broken one is left out with one logged failure; the unnamed one is listed
// under the empty key.
TEST_F(ObjectsTest, CertificatesComeWithTheirNamesAndUnreadableOnesAreLeftOut) {
  AddPair("kw-a", "Nguyễn Văn A");
  AddPair("kw-b", "Trần Thị B");
  CreateCertificateObject("not a certificate", "kw-broken");
  const ossl::PKey key = testpki::MakeRsaKey(1024);
  CreateCertificateObject(testpki::ToDer(bed.ca().Issue(key.get(), {{"CN", "KW Test Subscriber"}}).get()), "");

  CertificateList list;
  list.Read();
  const std::map<std::wstring, std::wstring> expected = {
      {L"kw-a", L"Nguyễn Văn A"}, {L"kw-b", L"Trần Thị B"}, {L"", L"KW Test Subscriber"}};
  EXPECT_EQ(list.ByContainer(), expected);
  EXPECT_EQ(LogCount("CertCreateCertificateContext failed. GetLastError= 0x8009310B"), 1);
}

TEST_F(ObjectsTest, NoCertificatesGiveEmptyLists) {
  CertificateList list;
  list.Read();
  EXPECT_TRUE(list.ByContainer().empty());
  EXPECT_EQ(LogCount("CKO_CERTIFICATE not found"), 1);
}

// With two C_GetAttributeValue calls passing, exactly one certificate is complete. Reading stops
// at the failure, which is logged once, and keeps that one entry.
TEST_F(ObjectsTest, AFailingReadEndsTheListWithWhatWasRead) {
  AddPair("kw-a", "A");
  AddPair("kw-b", "B");
  AddPair("kw-c", "C");
  bed.InjectFailure({.call = "C_GetAttributeValue", .code = CKR_DEVICE_ERROR, .after = 2});
  CertificateList list;
  list.Read();
  EXPECT_EQ(list.ByContainer().size(), 1u);
  EXPECT_EQ(LogCount("C_GetAttributeValue failed. rv= 0x00000030"), 1);
}

// A pair added without a certificate still has both key objects, so both lists hold both
// containers; the lists are sorted because the token's order is not fixed.
TEST_F(ObjectsTest, KeyContainerNames) {
  AddPair("kw-a", "A");
  AddPair("kw-b", "B", false);
  std::vector<std::wstring> privateNames;
  std::vector<std::wstring> publicNames;
  P11ReadPrivateKeyContainers(privateNames);
  P11ReadPublicKeyContainers(publicNames);
  std::sort(privateNames.begin(), privateNames.end());
  std::sort(publicNames.begin(), publicNames.end());
  const std::vector<std::wstring> expected = {L"kw-a", L"kw-b"};
  EXPECT_EQ(privateNames, expected);
  EXPECT_EQ(publicNames, expected);

  P11Logout();  // private keys are out of sight then
  P11ReadPrivateKeyContainers(privateNames);
  EXPECT_TRUE(privateNames.empty());
  EXPECT_EQ(LogCount("CKO_PRIVATE_KEY not found"), 1);
}

// Two pairs share one container name. Matching is exact and case-sensitive, and each delete
// removes only the first match. A failing destroy or attribute read returns the module's rv and
// logs it once.
TEST_F(ObjectsTest, DeletionTakesTheFirstExactMatchOnly) {
  AddPair("kw-twin", "A", false);
  AddPair("kw-twin", "B", false);
  std::vector<std::wstring> names;

  EXPECT_EQ(P11DeletePrivateKeyByContainer(L"KW-TWIN"), CKR_OK);  // letter case differs: nothing goes
  P11ReadPrivateKeyContainers(names);
  EXPECT_EQ(names.size(), 2u);

  EXPECT_EQ(P11DeletePrivateKeyByContainer(L"kw-twin"), CKR_OK);
  P11ReadPrivateKeyContainers(names);
  EXPECT_EQ(names, std::vector<std::wstring>{L"kw-twin"});

  EXPECT_EQ(P11DeletePublicKeyByContainer(L"kw-twin"), CKR_OK);
  P11ReadPublicKeyContainers(names);
  EXPECT_EQ(names.size(), 1u);
  EXPECT_EQ(P11DeleteCertificateByContainer(L"kw-twin"), CKR_OK);  // none to delete

  bed.InjectFailure({.call = "C_DestroyObject", .code = CKR_DEVICE_ERROR});
  EXPECT_EQ(P11DeletePrivateKeyByContainer(L"kw-twin"), CKR_DEVICE_ERROR);
  EXPECT_EQ(LogCount("C_DestroyObject failed. rv= 0x00000030"), 1);
  bed.InjectFailure({.call = "C_GetAttributeValue", .code = CKR_DEVICE_ERROR});
  EXPECT_EQ(P11DeletePrivateKeyByContainer(L"kw-twin"), CKR_DEVICE_ERROR);
  EXPECT_EQ(LogCount("C_GetAttributeValue failed. rv= 0x00000030"), 1);
}

// AddUnnamedObjects puts objects with no container name on the token; an empty name must match
// none of them, so the object count stays the same.
TEST_F(ObjectsTest, AnEmptyContainerNameDeletesNothing) {
  AddUnnamedObjects(bed, token);
  const std::size_t objects = bed.Objects(token).size();
  EXPECT_EQ(P11DeleteCertificateByContainer(L""), CKR_OK);
  EXPECT_EQ(P11DeletePublicKeyByContainer(L""), CKR_OK);
  EXPECT_EQ(P11DeletePrivateKeyByContainer(L""), CKR_OK);
  EXPECT_EQ(bed.Objects(token).size(), objects);
}

// Four threads each make ten reads, writing only their own slots of counts (t, t+4, t+8 and so
// on). No element is written twice, and all 40 reads must see the three certificates.
TEST_F(ObjectsTest, ThreadsReadingAtOnceEachSeeEveryCertificate) {
  AddPair("kw-a", "A");
  AddPair("kw-b", "B");
  AddPair("kw-c", "C");
  std::vector<std::size_t> counts(40);
  std::vector<std::thread> readers;
  for (std::size_t t = 0; t < 4; ++t) {
    readers.emplace_back([&, t] {
      for (std::size_t i = t; i < counts.size(); i += 4) {
        CertificateList list;
        list.Read();
        counts[i] = list.certificates.size();
      }
    });
  }
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(std::count(counts.begin(), counts.end(), 3u), static_cast<long>(counts.size()));
}

// Without a session the token cannot be searched: a failure, never an empty token.
TEST_F(TokenLayerTest, WithoutASessionNothingIsFoundOrDeleted) {
  // The module is loaded but no session is opened. Even the empty template finds no value,
  // deletion returns an rv other than CKR_OK, and reading returns false with the certificate list
  // empty.
  bed.CreateToken();
  ASSERT_EQ(P11LoadModule(), 1);
  p11::AttributeTemplate search = p11::TokenObjects(CKO_CERTIFICATE);
  EXPECT_FALSE(P11FindObjects(search).has_value());
  p11::AttributeTemplate none;
  EXPECT_FALSE(P11FindObjects(none).has_value());
  EXPECT_NE(P11DeleteCertificateByContainer(L"kw-a"), CKR_OK);
  std::vector<std::wstring> names;
  std::vector<CertContextPtr> certificates;
  std::vector<std::wstring> containers;
  EXPECT_FALSE(P11ReadTokenCertificates(names, certificates, containers));
  EXPECT_TRUE(certificates.empty());
}

// The NUL inside the 10 given bytes ends the text, so the multi-byte letter before it survives and
// what follows is dropped.
TEST(Utf8AttrToCStringTest, TextUpToTheFirstNul) {
  EXPECT_EQ(Utf8AttrToCString(""), L"");
  EXPECT_EQ(Utf8AttrToCString(std::string("kw-ả\0junk", 10)), L"kw-ả");
}

}  // namespace
