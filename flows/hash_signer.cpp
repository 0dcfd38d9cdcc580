/*
 * Collects every certificate whose key can sign, picks the one a naming means, and signs a hash
 * with it. ReadSigners lists the "MY" store's certificates first and then the token's. It gives
 * nothing at all when either source fails, so HashSigner never chooses from a partial list.
 * SignHashWith finds the key again from the certificate's thumbprint on each call.
 */
#include "flows/hash_signer.h"

#include <optional>
#include <utility>
#include <vector>

#include "core/log.h"
#include "platform/text_convert.h"
#include "token/cert_names.h"
#include "token/cert_store.h"
#include "token/hash_signing.h"

namespace {

// The store's certificates (without names: they are not the token's objects), then the token's.
std::optional<std::vector<TokenCertificate>> ReadSigners() {
  // Both sources are read before either result is checked.
  const std::optional<CertStore> store = CertStore::OpenMy();
  std::optional<std::vector<TokenCertificate>> onToken = ReadCompleteTokenCertificateList();
  if (!store || !onToken) return std::nullopt;
  std::vector<TokenCertificate> signers;
  // Store entries carry only the certificate, with empty name fields.
  for (const CertContextPtr& certificate : store->certificates()) signers.push_back({{}, certificate->Share(), {}});
  for (TokenCertificate& entry : *onToken) signers.push_back(std::move(entry));
  return signers;
}

}  // namespace

CertContextPtr HashSigner(const CertificateNaming& naming, const IssuersMeantSource& issuers) {
  // With neither a thumbprint nor a serial, neither the store nor the token is read.
  if (naming.thumbprint.empty() && naming.serialHex.empty()) return nullptr;
  const std::optional<std::vector<TokenCertificate>> signers = ReadSigners();
  if (!signers) {
    WriteLog("No signer is named: the certificate store or the token could not be read");
    return nullptr;
  }
  const TokenCertificate* signer = CertificateMeant(*signers, naming, issuers);
  // The signers vector goes at return, so the result is taken through Share.
  return signer == nullptr ? nullptr : signer->certificate->Share();
}

std::string SignHashWith(const CertContext& signer, const std::string& hashBase64) {
  return SignHashByThumbprint(Utf8ToWide(GetCertThumbprint(signer.der())), hashBase64);
}
