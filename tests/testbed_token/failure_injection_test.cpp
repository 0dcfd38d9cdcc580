#include <dlfcn.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/testbed_token/module_test.h"

namespace {

using tokenbed::InjectedFailure;

using FailureInjectionTest = LoggedInModuleTest;

TEST_F(FailureInjectionTest, NamedCallsFailAsToldThenWorkAgain) {
  const CK_SLOT_ID slot = SlotOf(token);
  CK_TOKEN_INFO tokenInfo{};
  CK_SESSION_HANDLE opened = 0;
  CK_OBJECT_CLASS objectClass = 0;
  bed.AddKeyPair(token, {.keyBits = 1024, .withCertificate = false});
  const auto keys = Find(session, tokenbed::AttributeTemplate().Ulong(CKA_CLASS, CKO_PRIVATE_KEY));
  ASSERT_EQ(keys.size(), 1u);
  CK_ATTRIBUTE readClass{CKA_CLASS, &objectClass, sizeof objectClass};
  PinInfo pinInfo{};

  struct Case {
    const char* what;
    std::vector<InjectedFailure> failures;
    std::function<CK_RV()> call;
    std::vector<CK_RV> expected;  // results of successive calls
  };
  const std::vector<Case> cases = {
      {"the next call",
       {{.call = "C_OpenSession", .code = CKR_DEVICE_ERROR}},
       [&] { return f().C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &opened); },
       {CKR_DEVICE_ERROR, CKR_OK}},
      {"the third and fourth call",
       {{.call = "C_GetAttributeValue", .code = CKR_DEVICE_MEMORY, .after = 2, .times = 2}},
       [&] { return f().C_GetAttributeValue(session, keys[0], &readClass, 1); },
       {CKR_OK, CKR_OK, CKR_DEVICE_MEMORY, CKR_DEVICE_MEMORY, CKR_OK}},
      {"queued failures of one call, in order",
       {{.call = "C_GetTokenInfo", .code = CKR_DEVICE_REMOVED}, {.call = "C_GetTokenInfo", .code = CKR_TOKEN_NOT_PRESENT}},
       [&] { return f().C_GetTokenInfo(slot, &tokenInfo); },
       {CKR_DEVICE_REMOVED, CKR_TOKEN_NOT_PRESENT, CKR_OK}},
      {"a vendor call",
       {{.call = "EP_GetPinInfo", .code = CKR_FUNCTION_FAILED}},
       [&] { return vendor().EP_GetPinInfo(slot, &pinInfo); },
       {CKR_FUNCTION_FAILED, CKR_OK}},
      {"the slot-event wait",
       {{.call = "C_WaitForSlotEvent", .code = CKR_FUNCTION_NOT_SUPPORTED}},
       [&] {
         CK_SLOT_ID eventSlot = 0;
         return f().C_WaitForSlotEvent(CKF_DONT_BLOCK, &eventSlot, nullptr);
       },
       {CKR_FUNCTION_NOT_SUPPORTED, CKR_OK}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& failure : c.failures) bed.InjectFailure(failure);
    std::vector<CK_RV> results;
    for (std::size_t i = 0; i < c.expected.size(); ++i) results.push_back(c.call());
    EXPECT_EQ(results, c.expected);
  }
}

TEST_F(FailureInjectionTest, FailureOnEveryCallLastsUntilCleared) {
  bed.InjectFailure({.call = "C_Login", .code = CKR_PIN_LOCKED, .times = 0});
  ASSERT_EQ(f().C_Logout(session), CKR_OK);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Login(session, CKU_USER, "wrong"), CKR_PIN_LOCKED);
  // An injected answer replaces the call: the token never saw these PINs.
  EXPECT_EQ(bed.PinTries(token.serial).user.triesLeft, 10);
  bed.ClearFailures();
  EXPECT_EQ(Login(session, CKU_USER, token.userPin), CKR_OK);
}

// A signing call told to take effect and then fail does in the token what it would have done: a
// C_SignInit leaves its operation going, so that the session cannot search until a C_Sign ends it; a
// C_Sign for the length leaves it going too; a C_Sign with room for the signature signs and ends it.
TEST_F(FailureInjectionTest, SigningCallsTakeEffectThenFailAsTold) {
  bed.AddKeyPair(token, {.keyBits = 1024, .withCertificate = false});
  const auto keys = Find(session, tokenbed::AttributeTemplate().Ulong(CKA_CLASS, CKO_PRIVATE_KEY));
  ASSERT_EQ(keys.size(), 1u);
  CK_MECHANISM mechanism{CKM_SHA256_RSA_PKCS, nullptr, 0};
  std::string data = "confirmation document";
  std::string signature(256, '\0');
  const auto sign = [&](bool withRoom) {
    CK_ULONG length = signature.size();
    return f().C_Sign(session, reinterpret_cast<CK_BYTE*>(data.data()), data.size(),
                      withRoom ? reinterpret_cast<CK_BYTE*>(signature.data()) : nullptr, &length);
  };
  const auto searchAnswers = [&] {
    tokenbed::AttributeTemplate search;
    search.Ulong(CKA_CLASS, CKO_PRIVATE_KEY);
    const CK_RV rv = f().C_FindObjectsInit(session, search.data(), search.size());
    if (rv == CKR_OK) {
      EXPECT_EQ(f().C_FindObjectsFinal(session), CKR_OK);
    }
    return rv;
  };

  bed.InjectFailure({.call = "C_SignInit", .code = CKR_DEVICE_ERROR, .perform = true});
  EXPECT_EQ(f().C_SignInit(session, &mechanism, keys[0]), CKR_DEVICE_ERROR);
  EXPECT_EQ(searchAnswers(), CKR_OPERATION_ACTIVE);
  EXPECT_EQ(sign(true), CKR_OK);
  EXPECT_EQ(searchAnswers(), CKR_OK);

  ASSERT_EQ(f().C_SignInit(session, &mechanism, keys[0]), CKR_OK);
  bed.InjectFailure({.call = "C_Sign", .code = CKR_DEVICE_ERROR, .perform = true});
  EXPECT_EQ(sign(false), CKR_DEVICE_ERROR);
  EXPECT_EQ(searchAnswers(), CKR_OPERATION_ACTIVE);
  bed.InjectFailure({.call = "C_Sign", .code = CKR_DEVICE_ERROR, .perform = true});
  EXPECT_EQ(sign(true), CKR_DEVICE_ERROR);
  EXPECT_EQ(searchAnswers(), CKR_OK);
  EXPECT_EQ(sign(true), CKR_OPERATION_NOT_INITIALIZED);
}

TEST_F(FailureInjectionTest, InitializeReportsAlreadyInitializedWithOrWithoutInitialising) {
  ASSERT_EQ(f().C_Finalize(nullptr), CKR_OK);
  CK_ULONG count = 0;

  bed.InjectFailure({.call = "C_Initialize", .code = CKR_CRYPTOKI_ALREADY_INITIALIZED});
  EXPECT_EQ(Initialize(), CKR_CRYPTOKI_ALREADY_INITIALIZED);
  EXPECT_EQ(f().C_GetSlotList(CK_TRUE, nullptr, &count), CKR_CRYPTOKI_NOT_INITIALIZED);

  bed.InjectFailure({.call = "C_Initialize", .code = CKR_CRYPTOKI_ALREADY_INITIALIZED, .perform = true});
  EXPECT_EQ(Initialize(), CKR_CRYPTOKI_ALREADY_INITIALIZED);
  EXPECT_EQ(f().C_GetSlotList(CK_TRUE, nullptr, &count), CKR_OK);
  EXPECT_EQ(count, 1u);
}

TEST_F(FailureInjectionTest, FunctionListsCanFailBeforeInitialize) {
  ASSERT_EQ(f().C_Finalize(nullptr), CKR_OK);
  void* library = dlopen(tokenbed::ModulePath().c_str(), RTLD_NOW);
  ASSERT_NE(library, nullptr);
  const auto getFunctionList = reinterpret_cast<CK_C_GetFunctionList>(dlsym(library, kGetFunctionListSymbol));
  const auto getAuxFunctionList =
      reinterpret_cast<E_GetAuxFunctionListFunction>(dlsym(library, kGetAuxFunctionListSymbol));
  ASSERT_NE(getFunctionList, nullptr);
  ASSERT_NE(getAuxFunctionList, nullptr);

  bed.InjectFailure({.call = kGetFunctionListSymbol, .code = CKR_HOST_MEMORY});
  bed.InjectFailure({.call = kGetAuxFunctionListSymbol, .code = CKR_GENERAL_ERROR});
  CK_FUNCTION_LIST* functions = nullptr;
  AuxFunctionList* auxFunctions = nullptr;
  EXPECT_EQ(getFunctionList(&functions), CKR_HOST_MEMORY);
  EXPECT_EQ(functions, nullptr);
  EXPECT_EQ(getAuxFunctionList(&auxFunctions), CKR_GENERAL_ERROR);
  EXPECT_EQ(auxFunctions, nullptr);
  EXPECT_EQ(getFunctionList(&functions), CKR_OK);
  EXPECT_EQ(getAuxFunctionList(&auxFunctions), CKR_OK);
  EXPECT_EQ(auxFunctions, &vendor());
  dlclose(library);
}

}  // namespace
