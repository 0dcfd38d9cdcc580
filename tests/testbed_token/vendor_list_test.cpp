#include <cstddef>
#include <optional>
#include <string>

#include "testbed/token/common/token_fields.h"
#include "tests/testbed_token/module_test.h"

namespace {

using tokenbed::TrimmedField;
using VendorListTest = ModuleTest;

// The program calls entries 1 and 2 of the list by position after the 2-byte version.
static_assert(offsetof(AuxFunctionList, EP_setTokenName) == 2 * sizeof(void*));
static_assert(offsetof(AuxFunctionList, EP_GetPinInfo) == 3 * sizeof(void*));

TEST_F(VendorListTest, NewLabelIsReportedAndOutlivesFinalizeAndTheProcess) {
  const auto token = bed.CreateToken({.label = "Old label"});
  ASSERT_EQ(Initialize(), CKR_OK);
  const std::string label = "Token của Nguyễn Văn A";  // UTF-8, 28 bytes

  EXPECT_EQ(vendor().EP_setTokenName(SlotOf(token), kSetTokenNameMode, 0, 0, label.c_str()), CKR_OK);
  EXPECT_EQ(TrimmedField(TokenInfo(token).label), label);

  ASSERT_EQ(f().C_Finalize(nullptr), CKR_OK);
  ASSERT_EQ(Initialize(), CKR_OK);
  EXPECT_EQ(TrimmedField(TokenInfo(token).label), label);
  EXPECT_NE(Probe(token).find("label=" + label + "\n"), std::string::npos);
  const auto found = bed.FindByLabel(label);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->serial, token.serial);
}

TEST_F(VendorListTest, RenameRefusesWhatARealTokenCannotStore) {
  const auto token = bed.CreateToken({.label = "Kept"});
  const auto removed = bed.CreateToken({.label = "Out"});
  ASSERT_EQ(Initialize(), CKR_OK);
  const CK_SLOT_ID slot = SlotOf(token);
  const CK_SLOT_ID removedSlot = SlotOf(removed);
  bed.Remove(removed.serial);
  const std::string longest(32, 'L');
  const std::string tooLong(33, 'L');
  struct Case {
    const char* what;
    CK_SLOT_ID slot;
    CK_ULONG mode;
    CK_ULONG reserved1;
    const char* label;
    CK_RV expected;
  };
  const Case cases[] = {
      {"no label", slot, kSetTokenNameMode, 0, nullptr, CKR_ARGUMENTS_BAD},
      {"other mode", slot, 0, 0, "New", CKR_ARGUMENTS_BAD},
      {"reserved argument set", slot, kSetTokenNameMode, 1, "New", CKR_ARGUMENTS_BAD},
      {"label over 32 bytes", slot, kSetTokenNameMode, 0, tooLong.c_str(), CKR_ARGUMENTS_BAD},
      {"no such slot", 0x7FFF0001, kSetTokenNameMode, 0, "New", CKR_SLOT_ID_INVALID},
      {"token removed", removedSlot, kSetTokenNameMode, 0, "New", CKR_TOKEN_NOT_PRESENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vendor().EP_setTokenName(c.slot, c.mode, c.reserved1, 0, c.label), c.expected);
    EXPECT_EQ(TrimmedField(TokenInfo(token).label), "Kept");
  }
  EXPECT_EQ(vendor().EP_setTokenName(slot, kSetTokenNameMode, 0, 0, longest.c_str()), CKR_OK);
  EXPECT_EQ(TrimmedField(TokenInfo(token).label), longest);

  ASSERT_EQ(f().C_Finalize(nullptr), CKR_OK);
  EXPECT_EQ(vendor().EP_setTokenName(slot, kSetTokenNameMode, 0, 0, "New"), CKR_CRYPTOKI_NOT_INITIALIZED);
  PinInfo info{};
  EXPECT_EQ(vendor().EP_GetPinInfo(slot, &info), CKR_CRYPTOKI_NOT_INITIALIZED);
}

}  // namespace
