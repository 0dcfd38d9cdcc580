#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "testbed/token/common/bed_environment.h"
#include "testbed/token/common/token_fields.h"
#include "testbed/token/fixture/softhsm_access.h"
#include "tests/support/build_values.h"
#include "tests/support/condition_wait.h"
#include "tests/support/temp_dir.h"
#include "tests/testbed_token/module_test.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

class PresenceTest : public ModuleTest {
 protected:
  std::vector<std::string> SlotSerials(bool presentOnly) const {
    CK_ULONG count = 0;
    EXPECT_EQ(f().C_GetSlotList(presentOnly ? CK_TRUE : CK_FALSE, nullptr, &count), CKR_OK);
    std::vector<CK_SLOT_ID> slots(count);
    EXPECT_EQ(f().C_GetSlotList(presentOnly ? CK_TRUE : CK_FALSE, slots.data(), &count), CKR_OK);
    std::vector<std::string> serials;
    for (CK_ULONG i = 0; i < count; ++i) {
      CK_TOKEN_INFO info{};
      const CK_RV rv = f().C_GetTokenInfo(slots[i], &info);
      serials.push_back(rv == CKR_OK ? tokenbed::TrimmedField(info.serialNumber) : "absent");
    }
    return serials;
  }

  // scripts/run with the arguments, its output dropped; its exit status.
  static int RunScript(const std::vector<std::string>& arguments) {
    const std::string script = std::string(KW_SOURCE_DIR) + "/scripts/run";
    std::vector<std::string> words{"/bin/bash", script};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  // Takes the events the module reports for the tokens present at C_Initialize.
  std::vector<CK_SLOT_ID> DrainEvents() const {
    std::vector<CK_SLOT_ID> slots;
    CK_SLOT_ID slot = 0;
    while (f().C_WaitForSlotEvent(CKF_DONT_BLOCK, &slot, nullptr) == CKR_OK) slots.push_back(slot);
    return slots;
  }
};

TEST_F(PresenceTest, SlotListShowsPresentTokensInTheOrderOfInsertion) {
  const auto a = bed.CreateToken({.label = "A"});
  const auto b = bed.CreateToken({.label = "B"});
  const auto out = bed.CreateToken({.label = "Out", .inserted = false});
  ASSERT_EQ(Initialize(), CKR_OK);
  using Serials = std::vector<std::string>;
  EXPECT_EQ(SlotSerials(true), (Serials{a.serial, b.serial}));
  // Every slot lists the removed token too (its token information is refused), but never SoftHSM2's free slot.
  EXPECT_EQ(SlotSerials(false), (Serials{a.serial, b.serial, "absent"}));

  bed.Remove(a.serial);
  EXPECT_EQ(SlotSerials(true), (Serials{b.serial}));
  bed.Insert(a.serial);
  EXPECT_EQ(SlotSerials(true), (Serials{b.serial, a.serial}));
  bed.Insert(out.serial);
  bed.Remove(b.serial);
  EXPECT_EQ(SlotSerials(true), (Serials{a.serial, out.serial}));
}

TEST_F(PresenceTest, RemovedTokenKeepsItsSlotButRefusesTokenCalls) {
  const auto in = bed.CreateToken({.label = "In"});
  const auto out = bed.CreateToken({.label = "Out"});
  ASSERT_EQ(Initialize(), CKR_OK);
  const CK_SLOT_ID outSlot = SlotOf(out);
  bed.Remove(out.serial);

  CK_SLOT_INFO slotInfo{};
  ASSERT_EQ(f().C_GetSlotInfo(outSlot, &slotInfo), CKR_OK);
  EXPECT_EQ(slotInfo.flags & (CKF_TOKEN_PRESENT | CKF_REMOVABLE_DEVICE), static_cast<CK_FLAGS>(CKF_REMOVABLE_DEVICE));
  ASSERT_EQ(f().C_GetSlotInfo(SlotOf(in), &slotInfo), CKR_OK);
  EXPECT_TRUE(slotInfo.flags & CKF_TOKEN_PRESENT);

  CK_TOKEN_INFO tokenInfo{};
  EXPECT_EQ(f().C_GetTokenInfo(outSlot, &tokenInfo), CKR_TOKEN_NOT_PRESENT);
  CK_SESSION_HANDLE session = 0;
  EXPECT_EQ(f().C_OpenSession(outSlot, CKF_SERIAL_SESSION, nullptr, nullptr, &session), CKR_TOKEN_NOT_PRESENT);
  PinInfo pinInfo{};
  EXPECT_EQ(vendor().EP_GetPinInfo(outSlot, &pinInfo), CKR_TOKEN_NOT_PRESENT);

  const CK_SLOT_ID freeSlot = tokenbed::SoftHsmAccess().FreeSlot();
  EXPECT_EQ(f().C_GetSlotInfo(freeSlot, &slotInfo), CKR_SLOT_ID_INVALID);
  EXPECT_EQ(f().C_GetTokenInfo(freeSlot, &tokenInfo), CKR_SLOT_ID_INVALID);
}

TEST_F(PresenceTest, RemovalEndsTheTokensSessionsAndLogin) {
  const auto token = bed.CreateToken();
  ASSERT_EQ(Initialize(), CKR_OK);
  const CK_SESSION_HANDLE session = OpenSession(token);
  ASSERT_EQ(Login(session, CKU_USER, token.userPin), CKR_OK);

  bed.Remove(token.serial);
  CK_SESSION_INFO info{};
  EXPECT_EQ(f().C_GetSessionInfo(session, &info), CKR_SESSION_HANDLE_INVALID);

  bed.Insert(token.serial);
  const CK_SESSION_HANDLE fresh = OpenSession(token);
  ASSERT_EQ(f().C_GetSessionInfo(fresh, &info), CKR_OK);
  EXPECT_EQ(info.state, static_cast<CK_STATE>(CKS_RW_PUBLIC_SESSION));
}

TEST_F(PresenceTest, FirstWaitsReportTheTokensPresentAtStart) {
  const auto a = bed.CreateToken({.label = "A"});
  bed.CreateToken({.label = "Out", .inserted = false});
  const auto b = bed.CreateToken({.label = "B"});
  ASSERT_EQ(Initialize(), CKR_OK);
  EXPECT_EQ(DrainEvents(), (std::vector<CK_SLOT_ID>{SlotOf(a), SlotOf(b)}));
  CK_SLOT_ID slot = 0;
  EXPECT_EQ(f().C_WaitForSlotEvent(CKF_DONT_BLOCK, &slot, nullptr), CKR_NO_EVENT);
}

TEST_F(PresenceTest, BlockingWaitEndsOnRemovalAndOnInsertion) {
  const auto token = bed.CreateToken();
  ASSERT_EQ(Initialize(), CKR_OK);
  const CK_SLOT_ID expected = SlotOf(token);
  ASSERT_EQ(DrainEvents(), std::vector<CK_SLOT_ID>{expected});

  for (const bool insert : {false, true}) {
    SCOPED_TRACE(insert ? "insertion" : "removal");
    std::atomic<bool> changed = false;
    std::thread driver([&] {
      std::this_thread::sleep_for(150ms);
      changed = true;
      insert ? bed.Insert(token.serial) : bed.Remove(token.serial);
    });
    CK_SLOT_ID slot = 0;
    const CK_RV rv = f().C_WaitForSlotEvent(0, &slot, nullptr);
    const bool blockedUntilChange = changed;
    driver.join();
    EXPECT_EQ(rv, CKR_OK);
    EXPECT_TRUE(blockedUntilChange);
    EXPECT_EQ(slot, expected);
    CK_SLOT_INFO info{};
    ASSERT_EQ(f().C_GetSlotInfo(slot, &info), CKR_OK);
    EXPECT_EQ((info.flags & CKF_TOKEN_PRESENT) != 0, insert);
  }
}

TEST_F(PresenceTest, FinalizeFromAnotherThreadEndsTheWaitAndTheModuleStartsAgain) {
  const auto token = bed.CreateToken();
  ASSERT_EQ(Initialize(), CKR_OK);
  DrainEvents();
  std::atomic<bool> returned = false;
  auto waiter = std::async(std::launch::async, [&] {
    CK_SLOT_ID slot = 0;
    const CK_RV rv = f().C_WaitForSlotEvent(0, &slot, nullptr);
    returned = true;
    return rv;
  });
  std::this_thread::sleep_for(150ms);
  EXPECT_FALSE(returned);
  EXPECT_EQ(f().C_Finalize(nullptr), CKR_OK);
  ASSERT_EQ(waiter.wait_for(testing_support::kConditionLimit), std::future_status::ready);
  EXPECT_EQ(waiter.get(), CKR_CRYPTOKI_NOT_INITIALIZED);

  ASSERT_EQ(Initialize(), CKR_OK);
  EXPECT_EQ(SlotSerials(true), std::vector<std::string>{token.serial});
}

TEST_F(PresenceTest, CallsFromSeveralThreadsRunSideBySide) {
  const auto token = bed.CreateToken();
  bed.AddKeyPair(token, {.containerName = "shared", .keyBits = 1024});
  ASSERT_EQ(Initialize(), CKR_OK);
  const CK_SESSION_HANDLE loginSession = OpenSession(token);
  ASSERT_EQ(Login(loginSession, CKU_USER, token.userPin), CKR_OK);
  DrainEvents();
  auto waiter = std::async(std::launch::async, [&] {
    CK_SLOT_ID slot = 0;
    return f().C_WaitForSlotEvent(0, &slot, nullptr);
  });

  std::atomic<int> failures = 0;
  std::vector<std::thread> workers;
  for (int worker = 0; worker < 4; ++worker) {
    workers.emplace_back([&] {
      for (int round = 0; round < 10; ++round) {
        CK_SESSION_HANDLE session = 0;
        if (f().C_OpenSession(SlotOf(token), CKF_SERIAL_SESSION, nullptr, nullptr, &session) != CKR_OK) {
          ++failures;
          continue;
        }
        tokenbed::AttributeTemplate search;
        search.Ulong(CKA_CLASS, CKO_PRIVATE_KEY).Bytes(CKA_CONTAINER_NAME, "shared");
        CK_OBJECT_HANDLE object = 0;
        CK_ULONG count = 0;
        char name[16] = {};
        CK_ATTRIBUTE read{CKA_CONTAINER_NAME, name, sizeof name};
        const bool ok = f().C_FindObjectsInit(session, search.data(), search.size()) == CKR_OK &&
                        f().C_FindObjects(session, &object, 1, &count) == CKR_OK && count == 1 &&
                        f().C_FindObjectsFinal(session) == CKR_OK &&
                        f().C_GetAttributeValue(session, object, &read, 1) == CKR_OK &&
                        std::string(name, read.ulValueLen) == "shared";
        if (!ok) ++failures;
        f().C_CloseSession(session);
      }
    });
  }
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(f().C_Finalize(nullptr), CKR_OK);
  ASSERT_EQ(waiter.wait_for(testing_support::kConditionLimit), std::future_status::ready);
  EXPECT_EQ(waiter.get(), CKR_CRYPTOKI_NOT_INITIALIZED);
}

TEST_F(PresenceTest, LifecycleArgumentsFollowCryptoki) {
  CK_C_INITIALIZE_ARGS reserved{};
  reserved.pReserved = &reserved;
  EXPECT_EQ(f().C_Initialize(&reserved), CKR_ARGUMENTS_BAD);
  CK_C_INITIALIZE_ARGS partial{};
  partial.CreateMutex = [](void**) -> CK_RV { return CKR_OK; };
  EXPECT_EQ(f().C_Initialize(&partial), CKR_ARGUMENTS_BAD);
  {
    testing_support::ScopedEnv noState(tokenbed::kStateDirVariable, std::nullopt);
    EXPECT_EQ(f().C_Initialize(nullptr), CKR_GENERAL_ERROR);
  }
  CK_ULONG count = 0;
  EXPECT_EQ(f().C_GetSlotList(CK_TRUE, nullptr, &count), CKR_CRYPTOKI_NOT_INITIALIZED);

  ASSERT_EQ(f().C_Initialize(nullptr), CKR_OK);
  EXPECT_EQ(Initialize(), CKR_CRYPTOKI_ALREADY_INITIALIZED);
  EXPECT_EQ(f().C_WaitForSlotEvent(CKF_DONT_BLOCK, nullptr, nullptr), CKR_ARGUMENTS_BAD);
  EXPECT_EQ(f().C_Finalize(&count), CKR_ARGUMENTS_BAD);
  EXPECT_EQ(f().C_Finalize(nullptr), CKR_OK);
  EXPECT_EQ(f().C_Finalize(nullptr), CKR_CRYPTOKI_NOT_INITIALIZED);
}

// The demo's token commands, from another shell: scripts/run --remove-token and --insert-token move the
// running demo's token through the control file in its token folder, which the module reads; without a
// running demo, or with another option, nothing moves.
TEST_F(PresenceTest, TheDemosTokenCommandsMoveTheRunningDemosToken) {
  const auto demo = bed.CreateToken({.label = "ZEL Demo Token"});
  ASSERT_EQ(Initialize(), CKR_OK);
  const testing_support::TempDir data;
  const std::filesystem::path demoFolder = data / "zel-keyward-demo";
  std::filesystem::create_directories(demoFolder);
  // The demo's token folder is where the module's control file is.
  const std::filesystem::path control = std::getenv(tokenbed::kControlFileVariable);
  std::filesystem::create_directory_symlink(control.parent_path(), demoFolder / "token");
  testing_support::WriteFile(demoFolder / "token" / "demo-token.txt", "serial=" + demo.serial + "\nuserPin=" +
                                                                         demo.userPin + "\n");
  const testing_support::ScopedEnv dataHome("XDG_DATA_HOME", data.path().string());
  const testing_support::ScopedEnv settings("ZEL_KEYWARD_SETTINGS", (data / "no-settings.ini").string());

  struct Step {
    const char* what;
    std::vector<std::string> arguments;
    bool demoRunning;
    int exitStatus;
    bool presentAfter;
  };
  const Step steps[] = {
      {"taken out", {"--remove-token"}, true, 0, false},
      {"put back", {"--insert-token"}, true, 0, true},
      {"no demo runs", {"--remove-token"}, false, 1, true},
      {"with the language option", {"--remove-token", "--language", "vi"}, true, 2, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.demoRunning) {
      testing_support::WriteFile(demoFolder / "running.pid", std::to_string(getpid()) + "\n");
    } else {
      std::filesystem::remove(demoFolder / "running.pid");
    }
    EXPECT_EQ(RunScript(step.arguments), step.exitStatus);
    EXPECT_EQ(SlotSerials(true), step.presentAfter ? std::vector<std::string>{demo.serial} : std::vector<std::string>{});
  }
}

}  // namespace
