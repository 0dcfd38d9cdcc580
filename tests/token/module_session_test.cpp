/*
 * Tests loading and unloading the PKCS#11 module and opening the single shared session, reading
 * the globals g_pkcs11Initialized, g_pSlotList, g_hSession and m_pFuncList directly. P11LoadModule
 * returns 1 when loaded and 0 when not. P11OpenSession returns 0 with a session open, 1 when no
 * token is present and 4 when opening fails, each with a fixed log line. The module path comes
 * from the test environment and failures from bed.InjectFailure, so each case picks the step that
 * breaks.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/install_settings.h"
#include "testbed/token/common/bed_environment.h"
#include "tests/token/token_layer_test.h"
#include "token/cryptoki.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"

namespace {

using tokenbed::InjectedFailure;

class ModuleSessionTest : public TokenLayerTest {};

// Each case breaks one step of loading: the file, the C_GetFunctionList symbol, the vendor aux
// list, either list call, or C_Initialize. The missing file and the empty path share one log line,
// so the count is taken before each case and must grow by exactly one. Failures are cleared and
// the module unloaded after each pass, so the next case starts unloaded.
TEST_F(ModuleSessionTest, LoadFailuresLogTheStepThatFailed) {
  bed.CreateToken();  // SoftHSM2 is loaded for good by then, so loading it as a module does not unload it
  struct Case {
    const char* name;
    std::string modulePath;
    std::optional<InjectedFailure> failure;
    const char* logged;
  };
  const Case cases[] = {
      {"missing file", "/nonexistent/module.so", {}, "Error LoadLibrary\r\n"},
      {"no module set", "", {}, "Error LoadLibrary\r\n"},
      {"no C_GetFunctionList", "libc.so.6", {}, "Error C_GETFUNCTIONLISTPROC\r\n"},
      {"no vendor list", tokenbed::kSoftHsmLibraryPath, {}, "Error EP_GetAuxFunctionList\r\n"},
      {"C_GetFunctionList fails", tokenbed::ModulePath(), InjectedFailure{.call = "C_GetFunctionList", .code = 5},
       "Error pC_GetFunctionList\r\n"},
      {"E_GetAuxFunctionList fails", tokenbed::ModulePath(),
       InjectedFailure{.call = "E_GetAuxFunctionList", .code = 5}, "Error pE_GetAuxFunctionList\r\n"},
      {"C_Initialize fails", tokenbed::ModulePath(), InjectedFailure{.call = "C_Initialize", .code = 5},
       "Error C_Initialize\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    environment.Set(std::string(install::kModulePath), c.modulePath);
    if (c.failure) bed.InjectFailure(*c.failure);
    const int before = LogCount(c.logged);
    EXPECT_EQ(P11LoadModule(), 0);
    EXPECT_EQ(LogCount(c.logged), before + 1);
    EXPECT_FALSE(g_pkcs11Initialized);
    bed.ClearFailures();
    P11UnloadModule();
  }
}

// C_Initialize runs but answers CKR_CRYPTOKI_ALREADY_INITIALIZED; the load still counts as done,
// with g_pkcs11Initialized left false, and a session opens. After an unload, a real load sets the
// flag. A further load returns 1 at once with "PKCS#11 has been loaded" and calls C_Initialize no
// second time.
TEST_F(ModuleSessionTest, AlreadyInitialisedModuleCountsAsLoadedAndASecondLoadDoesNothing) {
  bed.CreateToken();
  bed.InjectFailure({.call = "C_Initialize", .code = CKR_CRYPTOKI_ALREADY_INITIALIZED, .perform = true});
  EXPECT_EQ(P11LoadModule(), 1);
  EXPECT_EQ(LogCount("CKR_CRYPTOKI_ALREADY_INITIALIZED\r\n"), 1);
  EXPECT_FALSE(g_pkcs11Initialized);
  EXPECT_EQ(P11OpenSession(), 0);

  ASSERT_EQ(P11UnloadModule(), 1);
  ASSERT_EQ(P11LoadModule(), 1);
  EXPECT_TRUE(g_pkcs11Initialized);
  EXPECT_EQ(LogCount("Successfully C_Initialize"), 1);
  EXPECT_EQ(P11LoadModule(), 1);
  EXPECT_EQ(LogCount("PKCS#11 has been loaded\r\n"), 1);
  EXPECT_EQ(LogCount("Successfully C_Initialize"), 1);
}

// The injected C_Initialize failure hits only the first load here; the failed load leaves nothing
// that stops the retry and a session from succeeding.
TEST_F(ModuleSessionTest, ALoadThatFailedCanBeTriedAgain) {
  bed.CreateToken();
  bed.InjectFailure({.call = "C_Initialize", .code = CKR_GENERAL_ERROR});
  EXPECT_EQ(P11LoadModule(), 0);
  EXPECT_EQ(P11LoadModule(), 1);
  EXPECT_EQ(P11OpenSession(), 0);
}

// With the token not inserted, C_GetSlotList reports zero slots and P11OpenSession returns 1,
// leaving no slots and session handle 0. After insertion the next call opens a session, and the
// token info reads back the bed's serial.
TEST_F(ModuleSessionTest, NoTokenGivesOneAndTheNextCallStartsAgain) {
  const auto token = bed.CreateToken({.inserted = false});
  ASSERT_EQ(P11LoadModule(), 1);
  EXPECT_EQ(P11OpenSession(), 1);
  EXPECT_EQ(LogCount("C_GetSlotList failed. rv= 0x00000000, ulCount = 0"), 1);
  EXPECT_TRUE(g_pSlotList.empty());
  EXPECT_EQ(g_hSession, 0u);

  bed.Insert(token.serial);
  EXPECT_EQ(P11OpenSession(), 0);
  EXPECT_NE(g_hSession, 0u);
  CK_TOKEN_INFO info{};
  ASSERT_EQ(P11GetTokenInfo(&info), 1);
  EXPECT_EQ(TrimPaddedField(info.serialNumber), token.serial);
}

// A failing C_OpenSession returns 4 and logs its rv with the slot id. It empties g_pSlotList but
// leaves the old handle in g_hSession; the next call rebuilds the list with the same first slot.
TEST_F(ModuleSessionTest, FailingOpenSessionLogsTheSlotAndDropsTheSlotList) {
  bed.CreateToken();
  ASSERT_EQ(P11LoadModule(), 1);
  ASSERT_EQ(P11OpenSession(), 0);
  const CK_SLOT_ID slot = g_pSlotList.front();
  const CK_SESSION_HANDLE before = g_hSession;

  bed.InjectFailure({.call = "C_OpenSession", .code = CKR_TOKEN_NOT_RECOGNIZED});
  EXPECT_EQ(P11OpenSession(), 4);
  EXPECT_EQ(LogCount("C_OpenSession failed. rv= 0x000000E1, slotId = " + std::to_string(slot)), 1);
  EXPECT_TRUE(g_pSlotList.empty());
  EXPECT_EQ(g_hSession, before);

  EXPECT_EQ(P11OpenSession(), 0);
  EXPECT_EQ(g_pSlotList.front(), slot);
}

// Opening again closes the old handle, which the module then rejects as invalid. The login set
// before carries over, so the new session reports CKS_RW_USER_FUNCTIONS without logging in again.
TEST_F(ModuleSessionTest, ANewSessionClosesTheOneItReplacesAndKeepsTheLogin) {
  const auto token = bed.CreateToken();
  LoadAndOpenSession();
  ASSERT_EQ(P11LoginUser(std::wstring(token.userPin.begin(), token.userPin.end())), CKR_OK);
  const CK_SESSION_HANDLE first = g_hSession;

  ASSERT_EQ(P11OpenSession(), 0);
  EXPECT_NE(g_hSession, first);
  CK_SESSION_INFO info{};
  EXPECT_EQ(p11::GetSessionInfo(first, info).rv, CKR_SESSION_HANDLE_INVALID);
  ASSERT_TRUE(p11::GetSessionInfo(g_hSession, info).ok());
  EXPECT_EQ(info.state, CKS_RW_USER_FUNCTIONS);
}

// An empty bed label must read back as "". The slot description must be filled and have no
// trailing blank. After the token is removed, the call returns 0 and clears serial and label,
// while the slot description is still filled.
TEST_F(ModuleSessionTest, SlotAndTokenInfo) {
  const auto token = bed.CreateToken({.label = ""});
  LoadAndOpenSession();
  const CK_SLOT_ID slot = g_pSlotList.front();
  std::string description = "stale";
  std::string serial = "stale";
  std::string label = "stale";
  EXPECT_EQ(P11GetSlotAndTokenInfo(slot, description, serial, label), 1);
  EXPECT_FALSE(description.empty());
  EXPECT_NE(description.back(), ' ');
  EXPECT_EQ(serial, token.serial);
  EXPECT_EQ(label, "");  // an all-blank label

  bed.Remove(token.serial);
  EXPECT_EQ(P11GetSlotAndTokenInfo(slot, description, serial, label), 0);
  EXPECT_FALSE(description.empty());
  EXPECT_EQ(serial, "");
  EXPECT_EQ(label, "");
}

// Trimming stops at the last character that is neither a blank nor a NUL: leading blanks stay, an
// all-blank field gives "", and a field without padding comes back whole.
TEST(TrimPaddedFieldTest, DropsTrailingBlanksAndNuls) {
  const struct {
    std::string field;
    std::string text;
  } cases[] = {
      {"KW Token        ", "KW Token"},
      {"                ", ""},
      {std::string("ABC\0\0  ", 7), "ABC"},
      {"620695dc6a994aa6", "620695dc6a994aa6"},  // a 16-character serial fills its field
      {"  lead", "  lead"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimPaddedField(reinterpret_cast<const CK_UTF8CHAR*>(c.field.data()), c.field.size()), c.text);
  }
}

// Both calls fail with 0, before any load and after a load with no session yet; they log the same
// rv, hence the count of 2.
TEST_F(ModuleSessionTest, TokenInfoWithoutSlotsOrModuleFailsCleanly) {
  CK_TOKEN_INFO info{};
  EXPECT_EQ(P11GetTokenInfo(&info), 0);  // nothing loaded
  bed.CreateToken();
  ASSERT_EQ(P11LoadModule(), 1);
  EXPECT_EQ(P11GetTokenInfo(&info), 0);  // no session opened yet
  EXPECT_EQ(LogCount("C_GetTokenInfo failed. rv= 0x00000003"), 2);
}

TEST_F(ModuleSessionTest, UnloadWaitsUntilTheSlotEventWaitHasReturned) {
  bed.CreateToken();
  LoadAndOpenSession();
  std::atomic<CK_RV> lastWait{CKR_OK};
  // Loops on P11WaitForSlotEvent until a wait returns something other than CKR_OK, then keeps that
  // code for the main thread.
  std::thread watcher([&] {
    CK_SLOT_ID slot = 0;
    CK_RV rv = CKR_OK;
    while ((rv = P11WaitForSlotEvent(slot)) == CKR_OK) {
    }  // the first waits report the tokens already present; then it blocks
    lastWait = rv;
  });
  // The pause gives the watcher time to reach its blocking wait before P11Finalize and the unload
  // run.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(P11Finalize(), CKR_OK);
  EXPECT_EQ(P11UnloadModule(), 1);
  watcher.join();
  // The wait must be ended by the finalize with CKR_CRYPTOKI_NOT_INITIALIZED. The function list
  // and the session handle must be cleared, and the module must no longer answer.
  EXPECT_EQ(lastWait.load(), CKR_CRYPTOKI_NOT_INITIALIZED);
  EXPECT_EQ(LogCount("Successfully UnLoadPKCS11"), 1);
  EXPECT_EQ(m_pFuncList, nullptr);
  EXPECT_EQ(g_hSession, 0u);
  CK_TOKEN_INFO info{};
  EXPECT_EQ(p11::GetTokenInfo(0, info).rv, CKR_CRYPTOKI_NOT_INITIALIZED);
}

TEST_F(ModuleSessionTest, ANewSessionWithTheLostSessionsHandleIsKept) {
  const auto token = bed.CreateToken();
  LoadAndOpenSession();
  // A module may hand out the handle of a session it has lost (a token pulled out and put back) to the
  // next session. The bed's module numbers sessions one after another, so the handle after a closed
  // session is the one the next session gets.
  CK_SESSION_HANDLE probe = 0;
  ASSERT_TRUE(p11::OpenSession(g_pSlotList.front(), CKF_SERIAL_SESSION, nullptr, probe).ok());
  ASSERT_TRUE(p11::CloseSession(probe).ok());
  ASSERT_TRUE(p11::CloseSession(g_hSession).ok());
  // The stored handle now equals the one the module will give the next session. P11OpenSession
  // must keep that new session rather than close it as the old one, and the login proves it works.
  g_hSession = probe + 1;

  ASSERT_EQ(P11OpenSession(), 0);
  ASSERT_EQ(g_hSession, probe + 1) << "the module gave the new session another handle";
  CK_SESSION_INFO info{};
  EXPECT_TRUE(p11::GetSessionInfo(g_hSession, info).ok());
  EXPECT_EQ(P11LoginUser(std::wstring(token.userPin.begin(), token.userPin.end())), CKR_OK);
}

}  // namespace
