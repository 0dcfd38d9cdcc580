/*
 * Signs the two hash lists a service request may carry, the ones tagged "GXN" and "HDDT", with the
 * certificate the request names. HashListSigner looks up the signer only when at least one
 * document is asked. SignHashLists tries the user login once, signs each asked document, and logs
 * each skip. It clears allMade whenever an asked document ends without a signature. AddTo copies
 * only the non-empty signatures into the report, as wide text.
 */
#include "flows/hash_list_signing.h"

#include "core/log.h"
#include "flows/hash_signer.h"
#include "platform/text_convert.h"
#include "token/key_container.h"

namespace {

struct Document {
  // A reference into the request, so a Document must not outlive the request it was built from.
  const ws::OptionalText& hashList;
  const char* tag;  // as the log names the document
};

bool Asked(const ws::CertificateRequest& request, const Document& document) {
  // A document is asked only when its hash list is present and the request names a signer by hash
  // or by serial.
  return document.hashList && (request.certHashToSign || request.certSnToSign);
}

// The two documents a request may ask to have signed.
struct Documents {
  explicit Documents(const ws::CertificateRequest& request)
      : confirmation{request.hashList, "GXN"}, agreement{request.hashListAgreement, "HDDT"} {}
  bool AnyAsked(const ws::CertificateRequest& request) const {
    return Asked(request, confirmation) || Asked(request, agreement);
  }

  Document confirmation;
  Document agreement;
};

// The signer's name as the request gives it: certHashToSign when present, else certSnToSign.
CertificateNaming SignerNaming(const ws::CertificateRequest& request) {
  // The serial stays empty when a hash is given, so the certificate lookup neither uses the serial
  // nor cross-checks it.
  if (request.certHashToSign) return {*request.certHashToSign, L""};
  return {L"", request.certSnToSign.value_or(std::wstring())};
}

// The session logged in as the user, asking for the PIN when it is not.
bool UserLoggedIn() { return ProviderContext::Acquire().has_value(); }

}  // namespace

void HashListSignatures::AddTo(ws::CertificateRequest& report) const {
  if (!signature.empty()) report.signature = Utf8ToWide(signature);
  if (!signatureAgreement.empty()) report.signatureAgreement = Utf8ToWide(signatureAgreement);
}

CertContextPtr HashListSigner(const ws::CertificateRequest& request, const IssuersMeantSource& issuers) {
  if (!Documents(request).AnyAsked(request)) return nullptr;
  return HashSigner(SignerNaming(request), issuers);
}

HashListSignatures SignHashLists(const ws::CertificateRequest& request, const CertContext* signer) {
  const Documents documents(request);
  HashListSignatures signatures;
  const bool anyAsked = documents.AnyAsked(request);
  // Short-circuiting means the login, which may ask for the PIN, is attempted only when something
  // is asked and a signer was found.
  const bool loggedIn = anyAsked && signer != nullptr && UserLoggedIn();
  if (anyAsked && signer != nullptr && !loggedIn) WriteLog("No user login for signing the hash lists");

  const auto sign = [&](const Document& document, std::string& into) {
    if (!Asked(request, document)) {
      WriteLog("hashList {%s} is NULL", document.tag);
      return;
    }
    // Reached when the naming field is present but holds empty text.
    if (const CertificateNaming naming = SignerNaming(request); naming.thumbprint.empty() && naming.serialHex.empty()) {
      WriteLog("%s {%s} is NULL", request.certHashToSign ? "certHashToSign" : "certSnToSign", document.tag);
    } else if (loggedIn) {
      into = SignHashWith(*signer, WideToUtf8(*document.hashList));
    }
    // Also reached when no signer was found or the login failed; documents not asked returned
    // earlier and leave allMade as it was.
    if (into.empty()) signatures.allMade = false;
  };
  sign(documents.confirmation, signatures.signature);
  sign(documents.agreement, signatures.signatureAgreement);
  return signatures;
}
