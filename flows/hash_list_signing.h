#pragma once

#include <string>

#include "flows/certificate_meant.h"
#include "platform/cert_context.h"
#include "ws/service_values.h"

// The signatures over the hash lists of a certificate request: the confirmation document (hashList,
// "GXN" in the log) and the agreement (hashListAgreement, "HDDT"), both with the one certificate named
// by certHashToSign, else by certSnToSign among the issuers meant (hash_signer.h). A document is asked
// for when its hash list and one of the two names are present.
struct HashListSignatures {
  std::string signature;           // base64; empty when not made
  std::string signatureAgreement;  // base64; empty when not made
  bool allMade = true;             // every document asked for was signed

  // Puts the signatures that were made into a report record; one that was not made is never sent.
  void AddTo(ws::CertificateRequest& report) const;
};

// The certificate that signs the request's documents; null when no document is asked for, when the name
// asked for is empty (logged), or when it names none. issuers: those the caller means when certSnToSign
// alone names the signer (asked for only then).
CertContextPtr HashListSigner(const ws::CertificateRequest& request, const IssuersMeantSource& issuers);

// Every document asked for signed with the signer (HashListSigner's; null: none is signed). Logs in as
// the user through the PIN prompt first when the session is not logged in. Never holds the token lock
// while the prompt is up.
HashListSignatures SignHashLists(const ws::CertificateRequest& request, const CertContext* signer);
