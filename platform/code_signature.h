#pragma once

#include <string>

// The signature check of a downloaded program, in place of the system's trust verification.
//
// The file comes with a detached CMS signature in "<file>.p7s" (DER SignedData without the content).
// It verifies when:
// - the publisher certificate named by the PublisherCertificatePath setting (PEM or DER) can be read,
//   carries the extended key usage code signing (and, when it has a key usage, digital signature) and
//   is within its validity period now;
// - every signer of the signature is that very certificate (certificates carried inside the signature
//   are not used to find the signer) and its signature covers the file's bytes exactly.
//
// Trust: the publisher certificate is the one trust anchor; no root store is consulted. A system or
// public root store would let any code-signing certificate of any public authority sign the updater;
// pinning the publisher that the installation names leaves only its key able to do so.
namespace code_signature {

struct Check {
  bool valid = false;
  std::string error;  // why it does not verify, for the log; empty when valid
};

Check Verify(const std::string& filePath);

}  // namespace code_signature
