/*
 * Checks the contact e-mail and telephone validators against tables of accepted and refused
 * inputs. Blanks around an e-mail are allowed, but a tab, an inner blank or a second address is
 * refused. Telephones take 8 to 15 digits with blanks and at most one plus, only at the start.
 */
#include "core/contact_checks.h"

#include <gtest/gtest.h>

TEST(ContactChecksTest, EmailAddresses) {
  const struct {
    const wchar_t* email;
    bool accepted;
  } cases[] = {
      {L"an@zel.vn", true},
      {L"  an.nguyen@mail.zel.vn ", true},
      {L"", false},
      {L"   ", false},
      {L"an.zel.vn", false},
      {L"@zel.vn", false},
      {L"an@zelvn", false},
      {L"an@.vn", false},
      {L"an@zel.", false},
      {L"an@@zel.vn", false},
      {L"an@zel.vn,binh@zel.vn", false},
      {L"an@zel.vn binh@zel.vn", false},
      {L"an zel@zel.vn", false},
      {L"an@zel.vn\t", false},
  };
  // PrintToString names the failing input, since the table rows carry no names.
  for (const auto& c : cases) EXPECT_EQ(IsContactEmail(c.email), c.accepted) << testing::PrintToString(c.email);
}

TEST(ContactChecksTest, TelephoneNumbers) {
  const struct {
    const wchar_t* phone;
    bool accepted;
  } cases[] = {
      {L"0912345678", true},
      {L"0912 345 678", true},
      {L"+84 912 345 678", true},
      {L"12345678", true},
      {L"123456789012345", true},
      {L"1234567", false},
      {L"1234567890123456", false},
      {L"", false},
      {L"09123abc78", false},
      {L"++84912345678", false},
      {L"0912+345678", false},
      {L"0912-345-678", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsContactPhone(c.phone), c.accepted) << testing::PrintToString(c.phone);
}
