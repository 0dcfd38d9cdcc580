#include "token/token_contents.h"

#include "core/log.h"
#include "token/p11_objects.h"

TokenContents ReadTokenContents() {
  TokenContents contents;
  P11ReadTokenCertificates(contents.certNames, contents.certs, contents.certContainers);
  P11ReadPublicKeyContainers(contents.pubKeyContainers);
  P11ReadPrivateKeyContainers(contents.privKeyContainers);
  return contents;
}

CertificateLogIn LogInAndReadContents(const std::wstring& pin) {
  CertificateLogIn logIn;
  logIn.gate = CheckPinAndLogIn(pin);
  if (logIn.gate.outcome != PinGateResult::Outcome::kPassed) return logIn;
  WriteLog("Srart read");
  logIn.contents = ReadTokenContents();
  WriteLog("Finish read. total cert: %i, total keypair: %i", static_cast<int>(logIn.contents.certContainers.size()),
           static_cast<int>(logIn.contents.privKeyContainers.size()));
  return logIn;
}
