#include "testbed/token/common/softhsm_library.h"

#include <dlfcn.h>

#include "testbed/token/common/bed_environment.h"

namespace tokenbed {
namespace {

CK_FUNCTION_LIST* LoadFunctions() {
  void* library = dlopen(kSoftHsmLibraryPath, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) return nullptr;
  auto getFunctionList = reinterpret_cast<CK_C_GetFunctionList>(dlsym(library, "C_GetFunctionList"));
  CK_FUNCTION_LIST* functions = nullptr;
  if (getFunctionList == nullptr || getFunctionList(&functions) != CKR_OK) functions = nullptr;
  dlclose(library);  // RTLD_NODELETE keeps it mapped
  return functions;
}

}  // namespace

CK_FUNCTION_LIST* SoftHsmFunctions() {
  static CK_FUNCTION_LIST* const functions = LoadFunctions();
  return functions;
}

}  // namespace tokenbed
