#pragma once

#include <string>
#include <vector>

#include <openssl/evp.h>
#include <p11-kit/pkcs11.h>

#include "platform/cert_context.h"

// Which key objects of the token belong to a certificate, told by the public key the certificate holds:
// a key object (private or public) is the certificate's when its modulus and public exponent are those
// of the certificate's RSA key; a key whose modulus cannot be read (not an RSA key) is the certificate's
// when it carries the certificate object's CKA_ID, and an empty CKA_ID ties nothing. Container names
// play no part: objects that other tools wrote carry none.

// A certificate's public key and the CKA_ID of its object on the token (empty when not known).
struct CertifiedKey {
  EVP_PKEY* publicKey = nullptr;
  std::string id;
};

// The handles among keys whose object is the certified key, in their order. A key whose attributes
// cannot be read is passed over (logged). Needs the session (logged in as the user for private keys).
std::vector<CK_OBJECT_HANDLE> KeysOfCertificate(const CertifiedKey& certified, const std::vector<CK_OBJECT_HANDLE>& keys);

// Takes a certificate off the token: every certificate object holding its DER (P11DeleteCertificateByValue),
// then its private and public key objects, unless another certificate left on the token is for the same
// key. A key stays whenever that cannot be known: a certificate or a key that could not be read, a
// search that failed. Nothing at all is removed when the token's certificates cannot be searched. True
// when no object with the certificate's DER is left; a key left behind is logged and does not change the
// answer.
bool P11DeleteCertificateWithKeys(const CertContext& certificate);
