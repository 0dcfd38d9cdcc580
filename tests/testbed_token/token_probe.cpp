// Reads a token through the test-bed module in a process of its own and prints what it finds, one fact a
// line: "label=...", "pins=<SO max> <SO left> <user max> <user left>", then "object <class> <container>"
// for each object, sorted. Arguments: the module path, the token serial and the user PIN.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "testbed/token/common/token_fields.h"
#include "testbed/token/fixture/loaded_module.h"

namespace {

int Fail(const char* what, CK_RV rv) {
  std::fprintf(stderr, "probe: %s failed, rv = 0x%08lX\n", what, rv);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Fail("arguments", 0);
  tokenbed::LoadedModule module(argv[1]);
  CK_FUNCTION_LIST& f = module.functions();
  CK_RV rv = f.C_Initialize(nullptr);
  if (rv != CKR_OK) return Fail("C_Initialize", rv);
  const auto slot = module.SlotOf(argv[2]);
  if (!slot) return Fail("finding the token", 0);

  CK_TOKEN_INFO info{};
  if ((rv = f.C_GetTokenInfo(*slot, &info)) != CKR_OK) return Fail("C_GetTokenInfo", rv);
  PinInfo pins{};
  if ((rv = module.vendor().EP_GetPinInfo(*slot, &pins)) != CKR_OK) return Fail("EP_GetPinInfo", rv);
  std::printf("label=%s\npins=%d %d %d %d\n", tokenbed::TrimmedField(info.label).c_str(), pins.soMaxTries,
              pins.soTriesLeft, pins.userMaxTries, pins.userTriesLeft);

  CK_SESSION_HANDLE session = 0;
  if ((rv = f.C_OpenSession(*slot, CKF_SERIAL_SESSION, nullptr, nullptr, &session)) != CKR_OK) {
    return Fail("C_OpenSession", rv);
  }
  std::string pin = argv[3];
  if ((rv = f.C_Login(session, CKU_USER, reinterpret_cast<CK_UTF8CHAR*>(pin.data()), pin.size())) != CKR_OK) {
    return Fail("C_Login", rv);
  }
  if ((rv = f.C_FindObjectsInit(session, nullptr, 0)) != CKR_OK) return Fail("C_FindObjectsInit", rv);
  std::vector<std::string> objects;
  CK_OBJECT_HANDLE object = 0;
  CK_ULONG count = 0;
  while (f.C_FindObjects(session, &object, 1, &count) == CKR_OK && count == 1) {
    CK_OBJECT_CLASS objectClass = 0;
    char name[256] = {};
    CK_ATTRIBUTE read[] = {{CKA_CLASS, &objectClass, sizeof objectClass},
                           {CKA_CONTAINER_NAME, name, sizeof name - 1}};
    if ((rv = f.C_GetAttributeValue(session, object, read, 2)) != CKR_OK) return Fail("C_GetAttributeValue", rv);
    objects.push_back("object " + std::to_string(objectClass) + ' ' + name);
  }
  f.C_FindObjectsFinal(session);
  std::sort(objects.begin(), objects.end());
  for (const auto& line : objects) std::printf("%s\n", line.c_str());
  f.C_Finalize(nullptr);
  return 0;
}
