// kw-demo-token: the demo's token. Makes, once, a token with a key pair and a certificate of a test CA,
// and a second key pair without certificate whose certificate waits beside the token as a .cer file
// to be installed from the certificate page, for the stand-in module in a folder of the user's, and
// prints the environment with which the module finds it. Later runs find the token there and only
// print the environment.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "testbed/pki/test_pki.h"
#include "testbed/token/common/bed_environment.h"
#include "testbed/token/fixture/token_bed.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "usage: kw-demo-token FOLDER\n";
constexpr const char* kRecordName = "demo-token.txt";
constexpr const char* kSpareCertificateName = "demo-spare.cer";

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

// Makes the token in a bed of its own and copies the bed's token and module files into the folder.
void MakeDemoToken(const fs::path& folder) {
  tokenbed::TokenBed bed;
  tokenbed::TokenSpec wanted;
  wanted.label = "ZEL Demo Token";
  const tokenbed::Token token = bed.CreateToken(wanted);
  tokenbed::KeyPairSpec pair;
  pair.subject = {{"C", "VN"}, {"L", "Ha Noi"}, {"O", "ZEL Demo"}, {"CN", "Nguyen Van An"}};
  pair.certificateSerialHex = "5A11D0";
  pair.containerName = "zel-demo-key";
  bed.AddKeyPair(token, pair);
  tokenbed::KeyPairSpec spare;
  spare.containerName = "zel-demo-spare";
  spare.withCertificate = false;
  const tokenbed::KeyPairOnToken spareOnToken = bed.AddKeyPair(token, spare);
  testpki::CertificateOptions spareOptions;
  spareOptions.serialHex = "5A11D1";
  const ossl::X509Ptr spareCertificate = bed.ca().Issue(
      spareOnToken.key.get(), testpki::NameEntries{{"C", "VN"}, {"O", "ZEL Demo"}, {"CN", "Nguyen Van An"}},
      spareOptions);

  fs::create_directories(folder);
  fs::copy(bed.tokenFolder(), folder / "tokens", fs::copy_options::recursive);
  fs::copy(bed.stateFolder(), folder / "state", fs::copy_options::recursive);
  WriteText(folder / "softhsm2.conf", "directories.tokendir = " + (folder / "tokens").string() +
                                          "\nobjectstore.backend = file\nlog.level = ERROR\n"
                                          "slots.removable = true\nslots.mechanisms = ALL\n");
  WriteText(folder / "control", "");
  WriteText(folder / kSpareCertificateName, testpki::ToDer(spareCertificate.get()));
  WriteText(folder / kRecordName, "serial=" + token.serial + "\nuserPin=" + token.userPin + "\nsoPin=" +
                                      token.soPin + "\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << kUsage;
    return 2;
  }
  const fs::path folder = fs::absolute(argv[1]);
  try {
    if (!fs::exists(folder / kRecordName) || !fs::exists(folder / kSpareCertificateName)) {
      fs::remove_all(folder);
      MakeDemoToken(folder);
      chmod(folder.c_str(), 0700);
    }
  } catch (const std::exception& e) {
    std::cerr << "kw-demo-token: " << e.what() << '\n';
    return 1;
  }
  std::cout << tokenbed::kSoftHsmConfigVariable << '=' << (folder / "softhsm2.conf").string() << '\n'
            << tokenbed::kStateDirVariable << '=' << (folder / "state").string() << '\n'
            << tokenbed::kControlFileVariable << '=' << (folder / "control").string() << '\n'
            << "KW_TOKEN_MODULE=" << tokenbed::ModulePath() << '\n';
  return 0;
}
