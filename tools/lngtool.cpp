// Enciphers a language source into the program's .lng format.
//
//   lngtool <K1> <K2> <source.txt> <output.lng>
//
// The source is UTF-8 text of "key=text" lines; blank lines and lines starting with '#' are left out.
// The output is one run of base64 (no line breaks) of the two-key triple-DES (ECB) ciphertext of the
// lines as UTF-16LE, each ending in CR LF, completed to whole blocks with NUL characters.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "core/base64.h"
#include "core/des3.h"
#include "platform/text_convert.h"

namespace {

int Fail(const std::string& message) {
  std::cerr << "lngtool: " << message << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return Fail("usage: lngtool <K1> <K2> <source.txt> <output.lng>");
  const std::string k1 = argv[1];
  const std::string k2 = argv[2];
  if (k1.size() != 8 || k2.size() != 8) return Fail("each key half must be 8 characters");

  std::ifstream source(argv[3], std::ios::binary);
  if (!source) return Fail(std::string("cannot read ") + argv[3]);

  std::wstring text;
  std::string line;
  for (int number = 1; std::getline(source, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    const std::wstring wide = Utf8ToWide(line);
    if (wide.empty() || wide.find(L'=') == std::wstring::npos) {
      return Fail(std::string(argv[3]) + ":" + std::to_string(number) + ": not a UTF-8 key=text line");
    }
    text += wide + L"\r\n";
  }

  std::string plain = WideToUtf16Le(text);
  plain.append((8 - plain.size() % 8) % 8, '\0');
  Des3Schedule schedule;
  if (!Des3SetKey2(schedule, reinterpret_cast<const unsigned char*>(k1.data()),
                   reinterpret_cast<const unsigned char*>(k2.data())) ||
      !Des3EcbCryptBuffer(schedule, plain, kDes3Encrypt)) {
    return Fail("triple-DES is not available");
  }

  std::ofstream output(argv[4], std::ios::binary | std::ios::trunc);
  output << Base64EncodeStd(plain);
  if (!output.flush()) return Fail(std::string("cannot write ") + argv[4]);
  return 0;
}
