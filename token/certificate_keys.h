#pragma once

#include <vector>

#include <openssl/evp.h>
#include <p11-kit/pkcs11.h>

#include "platform/cert_context.h"

// Which key objects of the token belong to a certificate, told only by the public key the certificate
// holds (token/token_keys.h): a key is the certificate's when its public value is shown to be that key.
// CKA_IDs, labels and container names play no part: other tools write what they like, and two keys may
// share them.

// The handles among keys whose object is shown to hold the public key, in their order; a key that does
// not show its public value is passed over. Needs the session (logged in as the user for private keys).
std::vector<CK_OBJECT_HANDLE> KeysOfCertificate(EVP_PKEY* publicKey, const std::vector<CK_OBJECT_HANDLE>& keys);

// Takes a certificate off the token: every certificate object holding its DER (P11DeleteCertificateByValue),
// then the private and public key objects shown to hold its public key, unless another certificate left
// on the token is, or may be, for the same key. A key stays whenever that cannot be known: a certificate
// that could not be read, a search that failed, a key whose public value cannot be read or compared
// with the certificate's or another certificate's (logged with the key and the reason). Nothing at all
// is removed when the token's certificates cannot be searched.
// A destroy that answers a failure is judged by a new search of the token (P11DestroyFoundObject): what
// it took away anyway is gone; when that search fails too, the object counts as still there.
// True when no object with the certificate's DER is left; a key left behind does not change the answer.
bool P11DeleteCertificateWithKeys(const CertContext& certificate);
