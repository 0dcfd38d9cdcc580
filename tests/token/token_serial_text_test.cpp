/*
 * Tests TokenSerialText on 16-character serial fields: blanks are trimmed at both ends and an
 * all-blank field gives an empty string.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "token/token_serial_text.h"

namespace {

TEST(TokenSerialText, IsTheFieldsFirstSixteenCharactersTrimmed) {
  const struct {
    const char* field;  // 16 characters, as the token reports them
    const wchar_t* serial;
  } cases[] = {
      {"0123456789ABCDEF", L"0123456789ABCDEF"},
      {"  12345678      ", L"12345678"},
      {"ABC             ", L"ABC"},
      {"                ", L""},
  };
  for (const auto& c : cases) {
    CK_CHAR field[16];
    // Exactly 16 characters are copied, leaving out the literal's terminating zero, because a
    // token's field has none.
    std::copy_n(c.field, 16, field);
    EXPECT_EQ(TokenSerialText(field), c.serial) << c.field;
  }
}

}  // namespace
