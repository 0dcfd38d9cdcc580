#include "flows/hash_list_signing.h"

#include "core/log.h"
#include "flows/hash_signer.h"
#include "platform/text_convert.h"
#include "token/hash_signing.h"
#include "token/key_container.h"

namespace {

struct Document {
  const ws::OptionalText& hashList;
  const char* tag;  // as the log names the document
};

bool Asked(const ws::CertificateRequest& request, const Document& document) {
  return document.hashList && (request.certHashToSign || request.certSnToSign);
}

std::string SignDocument(const ws::CertificateRequest& request, const Document& document,
                         const IssuersMeantSource& issuers) {
  const std::string hash = WideToUtf8(*document.hashList);
  if (request.certHashToSign) {
    if (!request.certHashToSign->empty()) return SignHashByThumbprint(*request.certHashToSign, hash);
    WriteLog("certHashToSign {%s} is NULL", document.tag);
    return {};
  }
  if (request.certSnToSign->empty()) {
    WriteLog("certSnToSign {%s} is NULL", document.tag);
    return {};
  }
  const std::wstring signer = HashSignerThumbprint({L"", *request.certSnToSign}, issuers);
  return signer.empty() ? std::string() : SignHashByThumbprint(signer, hash);
}

// The session logged in as the user, asking for the PIN when it is not.
bool UserLoggedIn() { return ProviderContext::Acquire().has_value(); }

}  // namespace

void HashListSignatures::AddTo(ws::CertificateRequest& report) const {
  if (!signature.empty()) report.signature = Utf8ToWide(signature);
  if (!signatureAgreement.empty()) report.signatureAgreement = Utf8ToWide(signatureAgreement);
}

HashListSignatures SignHashLists(const ws::CertificateRequest& request, const IssuersMeantSource& issuers) {
  const Document confirmation{request.hashList, "GXN"};
  const Document agreement{request.hashListAgreement, "HDDT"};
  HashListSignatures signatures;
  const bool anyAsked = Asked(request, confirmation) || Asked(request, agreement);
  const bool loggedIn = anyAsked && UserLoggedIn();
  if (anyAsked && !loggedIn) WriteLog("No user login for signing the hash lists");

  const auto sign = [&](const Document& document, std::string& into) {
    if (!Asked(request, document)) {
      WriteLog("hashList {%s} is NULL", document.tag);
      return;
    }
    if (loggedIn) into = SignDocument(request, document, issuers);
    if (into.empty()) signatures.allMade = false;
  };
  sign(confirmation, signatures.signature);
  sign(agreement, signatures.signatureAgreement);
  return signatures;
}
