// A token's certificates read through the token layer as a process of its own, as the program reads
// them: the module loaded as the settings name it, a session opened on the token, every certificate
// read and parsed, the module finalised and let go. Arguments: the settings file and how many
// certificates the token holds; the exit status is 0 when it read that many. Under callgrind the read
// alone is counted (its dump "token read").
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/counted_span.h"
#include "token/p11_objects.h"
#include "token/p11_session.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  setenv("ZEL_KEYWARD_SETTINGS", argv[1], 1);
  if (P11LoadModule() != 1 || P11OpenSession() != 0) return 3;
  std::vector<std::wstring> names;
  std::vector<CertContextPtr> certificates;
  std::vector<std::wstring> containers;
  bool read = false;
  {
    const bench::CountedSpan counted("token read");
    read = P11ReadTokenCertificates(names, certificates, containers);
  }
  P11Finalize();
  P11UnloadModule();
  return read && certificates.size() == std::stoul(argv[2]) ? 0 : 4;
}
