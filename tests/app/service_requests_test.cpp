// What the main window sends for its pages and how it keeps the answers.
#include <gtest/gtest.h>

#include "app/about_text.h"
#include "app/service_requests.h"
#include "platform/text_convert.h"
#include "testbed/pki/test_pki.h"
#include "tests/support/profile_sets.h"
#include "token/cert_names.h"

namespace {

// Builds a profiles-and-CAs answer that holds the given profile sets and, unless other provinces
// are passed, the single province "Ha Noi".
ws::CertificationProfilesAndCAs Answer(std::vector<ws::CertificationProfiles> sets,
                                       std::vector<std::wstring> provinces = {L"Ha Noi"}) {
  ws::CertificationProfilesAndCAs answer;
  answer.certificationProfiles = std::move(sets);
  answer.provinces = std::move(provinces);
  return answer;
}

// The default is the last set whose usedAsDefault is true, so marks {false, true, true} choose 2.
// With no set marked the first set is chosen, and an empty list gives no index at all.
TEST(DefaultProfilesTest, TheLastMarkedSetWinsAndTheFirstStandsInForNone) {
  const struct {
    std::vector<bool> marks;
    std::optional<std::size_t> chosen;
  } cases[] = {
      {{}, std::nullopt},
      {{false}, 0},
      {{false, false, false}, 0},
      {{false, true, true}, 2},
      {{true, false, false}, 0},
      {{false, true, false}, 1},
  };
  for (const auto& c : cases) {
    std::vector<ws::CertificationProfiles> sets;
    for (const bool mark : c.marks) sets.push_back(ProfileSet(L"CA", mark));
    EXPECT_EQ(DefaultProfilesIndex(Answer(sets)), c.chosen) << ::testing::PrintToString(c.marks);
  }
}

TEST(DefaultProfilesTest, AnswersReplaceThePointersAndLeaveHeldRecordsWhole) {
  std::vector<std::wstring> provinces;
  std::shared_ptr<const ws::CertificationProfiles> defaultProfiles;
  std::shared_ptr<const ws::CertificationProfilesAndCAs> profilesAndCAs;

  // B and C are both marked, so C at index 2 wins. The default pointer then points into the kept
  // answer's own vector, not at a separate record.
  KeepProfilesAnswer(Answer({ProfileSet(L"A", false), ProfileSet(L"B", true), ProfileSet(L"C", true)}, {L"Ha Noi", L"Hue"}), provinces,
                     defaultProfiles, profilesAndCAs);
  ASSERT_TRUE(defaultProfiles);
  EXPECT_EQ(defaultProfiles->caName, L"C");
  EXPECT_EQ(defaultProfiles.get(), &profilesAndCAs->certificationProfiles[2]);
  EXPECT_EQ(provinces, (std::vector<std::wstring>{L"Ha Noi", L"Hue"}));

  // A page holds the records of the first answer.
  const auto heldDefault = defaultProfiles;
  const auto heldAll = profilesAndCAs;

  // Provinces without any profile set: the provinces and the sets change, the default stays.
  KeepProfilesAnswer(Answer({}, {L"Da Nang"}), provinces, defaultProfiles, profilesAndCAs);
  EXPECT_EQ(provinces, std::vector<std::wstring>{L"Da Nang"});
  EXPECT_TRUE(profilesAndCAs->certificationProfiles.empty());
  EXPECT_EQ(defaultProfiles, heldDefault);

  // Each answer replaces the shared pointers rather than rewriting the records behind them. Copies
  // taken earlier therefore still hold the first answer's three sets and its default C.
  KeepProfilesAnswer(Answer({ProfileSet(L"D", false)}), provinces, defaultProfiles, profilesAndCAs);
  EXPECT_EQ(defaultProfiles->caName, L"D");
  EXPECT_EQ(heldDefault->caName, L"C");  // still whole
  EXPECT_EQ(heldAll->certificationProfiles.size(), 3u);
}

TEST(CertificateTypesRequestTest, OneThumbprintPerCertificateAndNoneWithout) {
  EXPECT_TRUE(CertificateTypesRequest({}).certificateRequests.empty());

  testpki::TestCa ca;
  std::vector<CertContextPtr> certificates;
  for (const char* serial : {"01", "02"}) {
    const ossl::PKey key = testpki::MakeRsaKey(1024);
    testpki::CertificateOptions options;
    options.serialHex = serial;
    const ossl::X509Ptr issued = ca.Issue(key.get(), {{"CN", "Holder"}}, options);
    certificates.push_back(CertContext::FromEncoded(testpki::ToDer(issued.get())));
  }
  // One request entry per certificate, in the order given, with only the thumbprint filled in. An
  // empty list gives no entries.
  const ws::TokenWsRequest request = CertificateTypesRequest(certificates);
  ASSERT_EQ(request.certificateRequests.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    ws::CertificateRequest expected;
    expected.thumbprint = Utf8ToWide(GetCertThumbprint(certificates[i]->der()));
    EXPECT_EQ(request.certificateRequests[i], expected);
    // The thumbprint text built from GetCertThumbprint is 40 characters long.
    EXPECT_EQ(expected.thumbprint->size(), 40u);
  }
}

TEST(AboutTextTest, TheVersionFollowsTheFileVersionRules) {
  const struct {
    update::FileVersion version;
    const wchar_t* line;
  } cases[] = {
      {{2, 5, 0, 0}, L"ZEL Keyward Version 2.5"},
      {{1, 2, 3, 4}, L"ZEL Keyward Version 1.2.3.4"},
      {{1, 0, 0, 7}, L"ZEL Keyward Version 1.0.0.7"},
      {{0, 0, 0, 0}, L"ZEL Keyward Version "},
  };
  for (const auto& c : cases) EXPECT_EQ(AboutVersionLine(c.version), c.line);
}

}  // namespace
