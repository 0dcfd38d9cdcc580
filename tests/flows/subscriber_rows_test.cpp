/*
 * Tests the subscriber row helpers: each row's label and whether it is hidden or required for a
 * customer type and its id kinds, the number prefixes for each kind, how many person kinds are
 * offered, which rows mirror a contract or organisation row, and which typed characters are
 * refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "flows/subscriber_rows.h"
#include "platform/text_convert.h"

namespace {

// A row's label as the form shows it: the key, "*" when required, "-" for a hidden row.
std::string Labels(int customerType, int personIdType, int orgIdType) {
  // Gives one space-ended token for every row, so hidden rows keep their places and the expected
  // strings line up row by row.
  std::string text;
  for (int row = 0; row < kSubscriberRowCount; ++row) {
    const RowLabel label = SubscriberRowLabel(customerType, row, personIdType, orgIdType);
    text += label.key.empty() ? std::string("-") : WideToUtf8(std::wstring(label.key)) + (label.required ? "*" : "");
    text += " ";
  }
  return text;
}

struct LabelCase {
  const char* name;
  int customerType;
  int personIdType;
  int orgIdType;
  std::string labels;
  friend void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }
};

class SubscriberRowLabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(SubscriberRowLabelTest, LabelsAndHidesTheRows) {
  const LabelCase& c = GetParam();
  EXPECT_EQ(Labels(c.customerType, c.personIdType, c.orgIdType), c.labels);
}

// Personal shows five rows, enterprise seven and staff all nine. The number row's key follows the
// id kind. A staff PERSON_ID_MST gets the same key as PERSON_ID_NONE, and the unknown type 3 hides
// every row.
INSTANTIATE_TEST_SUITE_P(
    Types, SubscriberRowLabelTest,
    ::testing::Values(
        LabelCase{"PersonalNone", PERSONAL, PERSON_ID_NONE, ORG_ID_NONE, "326=* 330=* 195= 221= 234= - - - - "},
        LabelCase{"PersonalMst", PERSONAL, PERSON_ID_MST, ORG_ID_NONE, "326=* 337=* 195= 221= 234= - - - - "},
        LabelCase{"PersonalBhxh", PERSONAL, PERSON_ID_BHXH, ORG_ID_NONE, "326=* 338=* 195= 221= 234= - - - - "},
        LabelCase{"EnterpriseNone", ENTERPRISE, PERSON_ID_NONE, ORG_ID_NONE, "327=* 328=* 329= 337=* 195= 221= 234= - - "},
        LabelCase{"EnterpriseQd", ENTERPRISE, PERSON_ID_NONE, ORG_ID_QD, "327=* 328=* 329= 335=* 195= 221= 234= - - "},
        LabelCase{"StaffHcMns", STAFF, PERSON_ID_HC, ORG_ID_MNS, "326=* 331=* 195= 221= 234= 246= 329= 328=* 333=* "},
        LabelCase{"StaffCccd", STAFF, PERSON_ID_CCCD, ORG_ID_MDV, "326=* 334=* 195= 221= 234= 246= 329= 328=* 332=* "},
        LabelCase{"StaffMstIsCmndLabel", STAFF, PERSON_ID_MST, ORG_ID_MST, "326=* 330=* 195= 221= 234= 246= 329= 328=* 337=* "},
        LabelCase{"UnknownTypeHidesAll", 3, PERSON_ID_CMND, ORG_ID_MDV, "- - - - - - - - - "}),
    [](const auto& info) { return std::string(info.param.name); });

// Kinds 0 to 6 are checked against each table. Staff turns MST and BHXH (4 and 5) into CMND, while
// the organisation side keeps them. Kind 6 and -1 fall back to CMND and MDV.
TEST(SubscriberRowsTest, PrefixesByTypeAndKind) {
  const std::wstring personal[] = {L"CMND", L"CMND", L"HC", L"CCCD", L"MST", L"BHXH", L"CMND"};
  const std::wstring staff[] = {L"CMND", L"CMND", L"HC", L"CCCD", L"CMND", L"CMND", L"CMND"};
  const std::wstring organisation[] = {L"MDV", L"MDV", L"MNS", L"QĐ", L"MST", L"BHXH", L"MDV"};
  for (int kind = 0; kind <= 6; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(PersonUidPrefix(PERSONAL, kind), personal[kind]);
    EXPECT_EQ(PersonUidPrefix(STAFF, kind), staff[kind]);
    EXPECT_EQ(OrgUidPrefix(kind), organisation[kind]);
  }
  EXPECT_EQ(PersonUidPrefix(PERSONAL, -1), L"CMND");
  EXPECT_EQ(OrgUidPrefix(-1), L"MDV");
}

// Personal is offered six person kinds, and enterprise and staff four.
TEST(SubscriberRowsTest, FreeFormOffersAllPersonKindsOnlyToPersonal) {
  EXPECT_EQ(OfferedPersonIdKinds(PERSONAL), 6);
  EXPECT_EQ(OfferedPersonIdKinds(ENTERPRISE), 4);
  EXPECT_EQ(OfferedPersonIdKinds(STAFF), 4);
}

TEST(SubscriberRowsTest, MirrorsFollowTheRowsOfTheType) {
  using enum MirrorTarget;
  // Personal and staff rows 2 and 3 mirror the contract e-mail and phone. Enterprise row 0 mirrors
  // the organisation row, and rows 4 and 5 the contract e-mail and phone. Type 3 mirrors nothing.
  const MirrorTarget personal[] = {None, None, ContractEmail, ContractPhone, None, None, None, None, None};
  const MirrorTarget enterprise[] = {OrganisationRow, None, None, None, ContractEmail, ContractPhone, None, None, None};
  const MirrorTarget staff[] = {None, None, ContractEmail, ContractPhone, None, None, None, None, None};
  for (int row = 0; row < kSubscriberRowCount; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(MirrorOf(PERSONAL, row), personal[row]);
    EXPECT_EQ(MirrorOf(ENTERPRISE, row), enterprise[row]);
    EXPECT_EQ(MirrorOf(STAFF, row), staff[row]);
    EXPECT_EQ(MirrorOf(3, row), None);
  }
}

TEST(SubscriberRowsTest, RefusesOnlyTheCharactersThatWouldMakeAttributes) {
  // Only =, \, + and " are refused. A comma, for instance, is accepted because the builders escape
  // it in the service text.
  for (wchar_t c : std::wstring(L"=\\+\"")) EXPECT_TRUE(IsRefusedTypedChar(c)) << static_cast<int>(c);
  for (wchar_t c : std::wstring(L"a,;:'<>#Đ 0")) EXPECT_FALSE(IsRefusedTypedChar(c)) << static_cast<int>(c);
}

}  // namespace
