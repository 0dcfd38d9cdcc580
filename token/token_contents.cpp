#include "token/token_contents.h"

#include "core/log.h"
#include "token/p11_objects.h"

TokenContents ReadTokenContents() {
  TokenContents contents;
  const bool certificates = P11ReadTokenCertificates(contents.certNames, contents.certs, contents.certContainers);
  const bool publicKeys = P11ReadPublicKeyContainers(contents.pubKeyContainers);
  const bool privateKeys = P11ReadPrivateKeyContainers(contents.privKeyContainers);
  contents.complete = certificates && publicKeys && privateKeys;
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
