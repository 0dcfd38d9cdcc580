#pragma once

#include <string>

#include "flows/certificate_meant.h"

// The certificate whose key signs a hash the service sends, named as the service names it, by the rule
// of certificate_meant.h, among the certificates whose keys can sign: those of the "MY" store (signed
// through their key container) and those of the token. The caller then signs, or finds it, by its
// thumbprint.

// Its thumbprint; empty (logged) when none is meant, or when the store or the token could not be read
// whole: a certificate not read might be the one meant.
std::wstring HashSignerThumbprint(const CertificateNaming& naming, const IssuersMeantSource& issuers);
