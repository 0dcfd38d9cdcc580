/*
 * Tests how a subscriber form becomes subject text. The form goes through SubjectFieldsFromForm
 * and then CheckSubjectFields, and only after that through FormatRequestSubject and
 * ToServiceSubject. The request text quotes every value but C and writes the phone as Phone. The
 * service text leaves values bare, escapes commas with a backslash and writes the phone as
 * telephoneNumber. Other tests here cover the refusals CheckSubjectFields gives, reading a service
 * text back into the same form, and whether IsEncodableEmail agrees with what TextToName can
 * encode.
 */
#include <gtest/gtest.h>

#include "flows/subject_text.h"
#include "platform/name_text.h"
#include "platform/text_convert.h"

namespace {

// Key text that the service subject puts before both the person number and the organisation
// number, so an expected value is written as kUid + L"CMND:1".
const std::wstring kUid = L"0.9.2342.19200300.100.1.1=";

// Rows left out of the braced list stay empty, because std::array value-initialises the rest.
// Country is never set here, so it keeps the SubscriberForm default, which the cases below expect
// to come out as C=VN.
SubscriberForm Form(int customerType, std::array<std::wstring, kSubscriberRowCount> rows, std::wstring province,
                    int personIdType = PERSON_ID_NONE, int orgIdType = ORG_ID_NONE) {
  SubscriberForm form;
  form.customerType = customerType;
  form.rows = std::move(rows);
  form.province = std::move(province);
  form.personIdType = personIdType;
  form.orgIdType = orgIdType;
  return form;
}

// One form together with the exact request text and service text it must give. PrintTo makes gtest
// show only the name in place of a byte dump.
struct BuildingCase {
  const char* name;
  SubscriberForm form;
  std::wstring request;
  std::wstring service;
  friend void PrintTo(const BuildingCase& c, std::ostream* os) { *os << c.name; }
};

class SubjectBuildingTest : public ::testing::TestWithParam<BuildingCase> {};

// The fields must pass the check before either text is compared, and the ASSERT stops the case
// otherwise. The texts are compared in UTF-8 so that a failure prints the Vietnamese text
// readably.
TEST_P(SubjectBuildingTest, GivesTheRequestAndServiceTexts) {
  const SubjectFields fields = SubjectFieldsFromForm(GetParam().form);
  ASSERT_EQ(CheckSubjectFields(fields), SubjectRefusal::None);
  EXPECT_EQ(WideToUtf8(FormatRequestSubject(fields)), WideToUtf8(GetParam().request));
  EXPECT_EQ(WideToUtf8(ToServiceSubject(fields)), WideToUtf8(GetParam().service));
}

// From these cases: a person number has its blanks removed (" 0903 12 34" gives "09031234") while
// CN keeps its surrounding blanks. A personal PERSON_ID_NONE becomes CMND, an enterprise
// ORG_ID_NONE becomes MDV, and staff MST or BHXH persons become CMND. A comma in O stays inside
// the quotes of the request but is escaped as "\," in the service text, and a quote is doubled in
// both texts.
INSTANTIATE_TEST_SUITE_P(
    Types, SubjectBuildingTest,
    ::testing::Values(
        BuildingCase{"PersonalEveryRow",
                     Form(PERSONAL, {L"Nguyễn Văn A", L"0123 456", L"a@b.vn", L" 0903 12 34", L"Cầu Giấy"}, L"Hà Nội",
                          PERSON_ID_CCCD),
                     L"CN=\"Nguyễn Văn A\", 0.9.2342.19200300.100.1.1=\"CCCD:0123456\", Phone=\"09031234\", "
                     L"E=\"a@b.vn\", L=\"Cầu Giấy\", ST=\"Hà Nội\", C=VN",
                     L"CN=Nguyễn Văn A, " + kUid + L"CCCD:0123456, telephoneNumber=09031234, E=a@b.vn, L=Cầu Giấy, "
                     L"ST=Hà Nội, C=VN"},
        BuildingCase{"PersonalOnlyRequiredKeepsBlanksAroundCn",
                     Form(PERSONAL, {L" A ", L"1"}, L"HN", PERSON_ID_NONE),
                     L"CN=\" A \", 0.9.2342.19200300.100.1.1=\"CMND:1\", ST=\"HN\", C=VN",
                     L"CN= A , " + kUid + L"CMND:1, ST=HN, C=VN"},
        BuildingCase{"PersonalMstAndBhxhAreTheirOwn", Form(PERSONAL, {L"A", L"9"}, L"HN", PERSON_ID_BHXH),
                     L"CN=\"A\", 0.9.2342.19200300.100.1.1=\"BHXH:9\", ST=\"HN\", C=VN",
                     L"CN=A, " + kUid + L"BHXH:9, ST=HN, C=VN"},
        BuildingCase{"EnterpriseCommaInO",
                     Form(ENTERPRISE, {L"Cong ty A", L"Cong ty A, B", L"P1", L"0100 1", L"x@y.vn", L"024", L"Ba Dinh"},
                          L"HN", PERSON_ID_NONE, ORG_ID_MNS),
                     L"CN=\"Cong ty A\", 0.9.2342.19200300.100.1.1=\"MNS:01001\", O=\"Cong ty A, B\", OU=\"P1\", "
                     L"Phone=\"024\", E=\"x@y.vn\", L=\"Ba Dinh\", ST=\"HN\", C=VN",
                     L"CN=Cong ty A, " + kUid + L"MNS:01001, O=Cong ty A\\, B, OU=P1, telephoneNumber=024, E=x@y.vn, "
                     L"L=Ba Dinh, ST=HN, C=VN"},
        BuildingCase{"EnterpriseKindNoneIsMdv", Form(ENTERPRISE, {L"A", L"B", L"", L"7"}, L"HN"),
                     L"CN=\"A\", 0.9.2342.19200300.100.1.1=\"MDV:7\", O=\"B\", ST=\"HN\", C=VN",
                     L"CN=A, " + kUid + L"MDV:7, O=B, ST=HN, C=VN"},
        BuildingCase{"StaffEveryRow",
                     Form(STAFF, {L"A", L"1", L"a@b.vn", L"09", L"Q1", L"GĐ", L"P1", L"B", L"7"}, L"HN", PERSON_ID_HC,
                          ORG_ID_QD),
                     L"CN=\"A\", 0.9.2342.19200300.100.1.1=\"HC:1\", O=\"B\", OU=\"P1\", "
                     L"0.9.2342.19200300.100.1.1=\"QĐ:7\", T=\"GĐ\", Phone=\"09\", E=\"a@b.vn\", L=\"Q1\", ST=\"HN\", "
                     L"C=VN",
                     L"CN=A, " + kUid + L"HC:1, O=B, OU=P1, " + kUid + L"QĐ:7, T=GĐ, telephoneNumber=09, E=a@b.vn, "
                     L"L=Q1, ST=HN, C=VN"},
        BuildingCase{"StaffMstPersonIsCmnd",
                     Form(STAFF, {L"A", L"1", L"", L"", L"", L"", L"", L"B", L"7"}, L"HN", PERSON_ID_MST, ORG_ID_MST),
                     L"CN=\"A\", 0.9.2342.19200300.100.1.1=\"CMND:1\", O=\"B\", 0.9.2342.19200300.100.1.1=\"MST:7\", "
                     L"ST=\"HN\", C=VN",
                     L"CN=A, " + kUid + L"CMND:1, O=B, " + kUid + L"MST:7, ST=HN, C=VN"},
        BuildingCase{"StaffBhxhPersonIsCmnd",
                     Form(STAFF, {L"A", L"1", L"", L"", L"", L"", L"", L"B", L"7"}, L"HN", PERSON_ID_BHXH, ORG_ID_NONE),
                     L"CN=\"A\", 0.9.2342.19200300.100.1.1=\"CMND:1\", O=\"B\", 0.9.2342.19200300.100.1.1=\"MDV:7\", "
                     L"ST=\"HN\", C=VN",
                     L"CN=A, " + kUid + L"CMND:1, O=B, " + kUid + L"MDV:7, ST=HN, C=VN"},
        BuildingCase{"QuoteInCnIsDoubled", Form(PERSONAL, {L"A \"B\" C", L"1"}, L"HN"),
                     L"CN=\"A \"\"B\"\" C\", 0.9.2342.19200300.100.1.1=\"CMND:1\", ST=\"HN\", C=VN",
                     L"CN=A \"\"B\"\" C, " + kUid + L"CMND:1, ST=HN, C=VN"},
        BuildingCase{"PastedProvinceKeyStaysInItsValue", Form(PERSONAL, {L"A", L"1", L"", L"", L"Q1 S=HN"}, L"HN"),
                     L"CN=\"A\", 0.9.2342.19200300.100.1.1=\"CMND:1\", L=\"Q1 S=HN\", ST=\"HN\", C=VN",
                     L"CN=A, " + kUid + L"CMND:1, L=Q1 S=HN, ST=HN, C=VN"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty country drops the C attribute from both texts and the check still passes, so country is
// not required the way province is.
TEST(SubjectBuildingTest, AnEmptyCountryIsLeftOut) {
  SubscriberForm form = Form(PERSONAL, {L"A", L"1"}, L"HN");
  form.country.clear();
  const SubjectFields fields = SubjectFieldsFromForm(form);
  ASSERT_EQ(CheckSubjectFields(fields), SubjectRefusal::None);
  EXPECT_EQ(FormatRequestSubject(fields), L"CN=\"A\", 0.9.2342.19200300.100.1.1=\"CMND:1\", ST=\"HN\"");
  EXPECT_EQ(ToServiceSubject(fields), L"CN=A, " + kUid + L"CMND:1, ST=HN");
}

// A form paired with the one refusal that CheckSubjectFields must return for it, where None means
// it is accepted.
struct RefusalCase {
  const char* name;
  SubscriberForm form;
  SubjectRefusal refusal;
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class SubjectRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Only the check is run here; nothing is built from the fields.
TEST_P(SubjectRefusalTest, RefusesBeforeAnythingIsMade) {
  EXPECT_EQ(CheckSubjectFields(SubjectFieldsFromForm(GetParam().form)), GetParam().refusal);
}

// Form takes no country, so it is overwritten on a copy after the form is built.
SubscriberForm WithCountry(SubscriberForm form, std::wstring country) {
  form.country = std::move(country);
  return form;
}

// A number made only of blanks counts as missing. Enterprise needs O in row 1 and the number in
// row 3, and staff needs O in row 7 and the organisation number in row 8. A country that is three
// letters or that adds ", CN=x" is BadCountry, but when a field is also missing, MissingField is
// reported instead.
INSTANTIATE_TEST_SUITE_P(
    Required, SubjectRefusalTest,
    ::testing::Values(
        RefusalCase{"PersonalWithoutCn", Form(PERSONAL, {L"", L"1"}, L"HN"), SubjectRefusal::MissingField},
        RefusalCase{"PersonalNumberOfBlanks", Form(PERSONAL, {L"A", L"   "}, L"HN"), SubjectRefusal::MissingField},
        RefusalCase{"PersonalWithoutProvince", Form(PERSONAL, {L"A", L"1"}, L""), SubjectRefusal::MissingField},
        RefusalCase{"PersonalNeedsNoContact", Form(PERSONAL, {L"A", L"1"}, L"HN"), SubjectRefusal::None},
        RefusalCase{"EnterpriseWithoutO", Form(ENTERPRISE, {L"A", L"", L"", L"1"}, L"HN"),
                    SubjectRefusal::MissingField},
        RefusalCase{"EnterpriseWithoutNumber", Form(ENTERPRISE, {L"A", L"B"}, L"HN"), SubjectRefusal::MissingField},
        RefusalCase{"StaffWithoutOrganisationNumber",
                    Form(STAFF, {L"A", L"1", L"", L"", L"", L"", L"", L"B", L""}, L"HN"), SubjectRefusal::MissingField},
        RefusalCase{"StaffWithoutO", Form(STAFF, {L"A", L"1", L"", L"", L"", L"", L"", L"", L"7"}, L"HN"),
                    SubjectRefusal::MissingField},
        RefusalCase{"CountryThatAddsAnAttribute", WithCountry(Form(PERSONAL, {L"A", L"1"}, L"HN"), L"VN, CN=x"),
                    SubjectRefusal::BadCountry},
        RefusalCase{"CountryOfThreeLetters", WithCountry(Form(PERSONAL, {L"A", L"1"}, L"HN"), L"VNM"),
                    SubjectRefusal::BadCountry},
        RefusalCase{"MissingFieldComesFirst", WithCountry(Form(PERSONAL, {L"", L"1"}, L"HN"), L"VN, CN=x"),
                    SubjectRefusal::MissingField}),
    [](const auto& info) { return std::string(info.param.name); });

// What the form read back from a service text it built gives the same texts again.
TEST(SubjectBuildingTest, ReadingTheServiceTextGivesTheFormBack) {
  // Commas in CN, OU and O, together with a non-ASCII province, check that the backslash escaping
  // in the service text reads back unchanged. The "STAFF" passed to ReadServiceSubject picks the
  // staff row layout.
  const SubscriberForm form = Form(STAFF, {L"A, B", L"1", L"a@b.vn", L"09", L"Q1", L"GĐ", L"P, 1", L"Cty X, Y", L"7"},
                                   L"Hà Nội", PERSON_ID_CCCD, ORG_ID_MNS);
  const SubjectFields fields = SubjectFieldsFromForm(form);
  const SubjectReading reading = ReadServiceSubject(ToServiceSubject(fields), L"STAFF");
  EXPECT_EQ(reading.rows, form.rows);
  EXPECT_EQ(reading.province, form.province);
  // The form never set a country, so the default reads back as "VN".
  EXPECT_EQ(reading.country, L"VN");
  EXPECT_EQ(reading.personIdType, PERSON_ID_CCCD);
  EXPECT_EQ(reading.orgIdType, ORG_ID_MNS);
}

// The form's e-mail check and the request's encoding agree: the form refuses exactly the addresses
// whose subject the request could not encode.
TEST(SubjectEmailTest, TheFormRefusesWhatTheRequestCannotEncode) {
  // None of these addresses is refused by CheckSubjectFields, including the empty one and the one
  // with a space, so the e-mail rule lives only in IsEncodableEmail. The loop requires it to give
  // the same answer as trying to encode the request text.
  for (const std::wstring email : {L"an@vi-du.vn", L"an@ví-dụ.vn", L"bình@zel.vn", L"an@zel.vn\u00A0", L"", L"a b@c"}) {
    SubjectFields fields = SubjectFieldsFromForm(Form(PERSONAL, {L"An", L"1", email}, L"HN"));
    ASSERT_EQ(CheckSubjectFields(fields), SubjectRefusal::None);
    // A null name means the request text could not be encoded.
    const bool encodable = TextToName(FormatRequestSubject(fields), true) != nullptr;
    EXPECT_EQ(IsEncodableEmail(fields), encodable) << WideToUtf8(email);
  }
  // This pins one answer outright, so the agreement above cannot pass just because both sides
  // accept everything: a non-ASCII domain is not encodable.
  EXPECT_FALSE(IsEncodableEmail(SubjectFieldsFromForm(Form(PERSONAL, {L"An", L"1", L"an@ví-dụ.vn"}, L"HN"))));
}

}  // namespace
