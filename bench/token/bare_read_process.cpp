// The floor of the whole-process read: a token's certificates read with plain Cryptoki calls and
// OpenSSL as a process of its own, the same work as the token layer's process (the module loaded and
// initialised, a session on the token, every certificate read and parsed once, the module finalised
// and let go) with nothing of the program's; each certificate's common name is taken, as the token
// layer's read takes it. Arguments: the module and how many certificates the token holds; the exit
// status is 0 when it read and parsed that many. Under callgrind the read alone is counted (its dump
// "token read").
#include <dlfcn.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/bare_certificate_read.h"
#include "bench/support/counted_span.h"

namespace {

struct ModuleCloser {
  void operator()(void* module) const { dlclose(module); }
};

// The first slot that holds a token; none when none does.
bool FirstTokenSlot(CK_FUNCTION_LIST& module, CK_SLOT_ID& slot) {
  CK_ULONG count = 0;
  if (module.C_GetSlotList(CK_TRUE, nullptr, &count) != CKR_OK || count == 0) return false;
  std::vector<CK_SLOT_ID> slots(count);
  if (module.C_GetSlotList(CK_TRUE, slots.data(), &count) != CKR_OK || count == 0) return false;
  slot = slots.front();
  return true;
}

int Read(CK_FUNCTION_LIST& module, std::size_t expected) {
  CK_C_INITIALIZE_ARGS arguments{};
  arguments.flags = CKF_OS_LOCKING_OK;
  if (module.C_Initialize(&arguments) != CKR_OK) return 4;
  CK_SLOT_ID slot = 0;
  CK_SESSION_HANDLE session = 0;
  std::size_t parsed = 0;
  if (FirstTokenSlot(module, slot) &&
      module.C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session) == CKR_OK) {
    // Kept beyond the count, as the token layer's read hands its lists to its caller.
    std::vector<bench::BareCertificate> certificates;
    std::vector<std::string> names;
    {
      const bench::CountedSpan counted("token read");
      certificates = bench::BareReadCertificates(module, session);
      for (const bench::BareCertificate& read : certificates) {
        if (read.certificate) names.push_back(bench::CommonName(read.certificate.get()));
      }
    }
    parsed = names.size();
    module.C_CloseSession(session);
  }
  module.C_Finalize(nullptr);
  return parsed == expected ? 0 : 5;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::unique_ptr<void, ModuleCloser> module(dlopen(argv[1], RTLD_NOW | RTLD_LOCAL));
  const auto getFunctionList =
      module ? reinterpret_cast<CK_C_GetFunctionList>(dlsym(module.get(), "C_GetFunctionList")) : nullptr;
  CK_FUNCTION_LIST* functions = nullptr;
  if (!getFunctionList || getFunctionList(&functions) != CKR_OK || !functions) return 3;
  return Read(*functions, std::stoul(argv[2]));
}
