#include "tests/testbed_token/module_test.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

extern char** environ;

ModuleTest::ModuleTest() : module(tokenbed::ModulePath()) {}

void ModuleTest::TearDown() { f().C_Finalize(nullptr); }

CK_RV ModuleTest::Initialize() const {
  CK_C_INITIALIZE_ARGS args{};
  args.flags = CKF_OS_LOCKING_OK;
  return f().C_Initialize(&args);
}

CK_SLOT_ID ModuleTest::SlotOf(const tokenbed::Token& token) const {
  const auto slot = module.SlotOf(token.serial);
  if (!slot) ADD_FAILURE() << "the module shows no present token " << token.serial;
  return slot.value_or(0);
}

CK_SESSION_HANDLE ModuleTest::OpenSession(const tokenbed::Token& token) const {
  CK_SESSION_HANDLE session = 0;
  EXPECT_EQ(f().C_OpenSession(SlotOf(token), CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session), CKR_OK);
  return session;
}

CK_RV ModuleTest::Login(CK_SESSION_HANDLE session, CK_USER_TYPE userType, std::string pin) const {
  return f().C_Login(session, userType, reinterpret_cast<CK_UTF8CHAR*>(pin.data()), pin.size());
}

CK_TOKEN_INFO ModuleTest::TokenInfo(const tokenbed::Token& token) const {
  CK_TOKEN_INFO info{};
  EXPECT_EQ(f().C_GetTokenInfo(SlotOf(token), &info), CKR_OK);
  return info;
}

std::vector<CK_OBJECT_HANDLE> ModuleTest::Find(CK_SESSION_HANDLE session, tokenbed::AttributeTemplate search) const {
  std::vector<CK_OBJECT_HANDLE> found;
  EXPECT_EQ(f().C_FindObjectsInit(session, search.data(), search.size()), CKR_OK);
  for (;;) {
    std::array<CK_OBJECT_HANDLE, 2> batch{};  // small batches, so that a search spans several calls
    CK_ULONG count = 0;
    EXPECT_EQ(f().C_FindObjects(session, batch.data(), batch.size(), &count), CKR_OK);
    if (count == 0) break;
    found.insert(found.end(), batch.begin(), batch.begin() + count);
  }
  EXPECT_EQ(f().C_FindObjectsFinal(session), CKR_OK);
  return found;
}

std::string ModuleTest::Attribute(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) const {
  CK_ATTRIBUTE attribute{type, nullptr, 0};
  EXPECT_EQ(f().C_GetAttributeValue(session, object, &attribute, 1), CKR_OK);
  std::string value(attribute.ulValueLen, '\0');
  attribute.pValue = value.data();
  EXPECT_EQ(f().C_GetAttributeValue(session, object, &attribute, 1), CKR_OK);
  value.resize(attribute.ulValueLen);
  return value;
}

std::string ModuleTest::Probe(const tokenbed::Token& token) const {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::string program = KW_TOKEN_PROBE_PATH;
  std::string modulePath = tokenbed::ModulePath();
  std::string serial = token.serial;
  std::string pin = token.userPin;
  char* argv[] = {program.data(), modulePath.data(), serial.data(), pin.data(), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  std::string output;
  char buffer[512];
  for (ssize_t n; spawned == 0 && (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  close(pipeEnds[0]);
  EXPECT_EQ(spawned, 0);
  int status = 0;
  if (spawned == 0) waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  return output;
}

void LoggedInModuleTest::SetUp() {
  token = bed.CreateToken();
  ASSERT_EQ(Initialize(), CKR_OK);
  session = OpenSession(token);
  ASSERT_EQ(Login(session, CKU_USER, token.userPin), CKR_OK);
}
