#pragma once

#include <string>

#include "flows/certificate_meant.h"
#include "platform/cert_context.h"

// The certificate whose key signs a hash the service sends, named as the service names it, by the rule
// of certificate_meant.h, among the certificates whose keys can sign: those of the "MY" store (signed
// through their key container) and those of the token. It is named once: what the holder is shown, and
// what then signs, is that one certificate.

// Null (logged) when the naming is empty or names none, or when the store or the token could not be
// read whole: a certificate not read might be the one meant.
CertContextPtr HashSigner(const CertificateNaming& naming, const IssuersMeantSource& issuers);

// A hash (base64) signed with the key of that certificate, found again by its thumbprint: in the store
// through its key container, else on the token; empty (logged) when it is in neither any more or cannot
// sign.
std::string SignHashWith(const CertContext& signer, const std::string& hashBase64);
