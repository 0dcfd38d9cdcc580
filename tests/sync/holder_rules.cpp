/*
 * Checks one run of a token flow against the eight holder rules. It compares what the token held
 * before and after the run, the service exchanges with their outcomes, what the run claims, its
 * log and the token call made to fail. BrokenRules builds a RuleCheck over the RunFacts, and Run
 * calls each check in a fixed order; each check only reads the facts and appends its messages to
 * one shared list, which Run moves out. TokenObjects looks up certificates by their DER and keys
 * by class and whole public value, and ReadTokenObjects fills one with the first PIN that lets the
 * token be read. RequestedKeyValue turns a sendCsr's CSR into that same public value, so keys from
 * requests compare with keys on the token.
 */
#include "tests/sync/holder_rules.h"

#include <algorithm>
#include <exception>
#include <functional>

#include <gtest/gtest.h>

#include <openssl/x509.h>

#include "core/base64.h"
#include "core/lang_text.h"
#include "platform/openssl_handles.h"
#include "platform/text_convert.h"
#include "testbed/pki/test_pki.h"
#include "testbed/token/fixture/token_objects.h"
#include "token/cert_names.h"

namespace holder_rules {
namespace {

std::string CommonName(const X509* certificate) {
  // The buffer starts zeroed, so a subject without a common name gives an empty string.
  char name[256] = {};
  X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, name, sizeof name);
  return name;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Every class other than CKO_PRIVATE_KEY reads as "public"; callers pass only the two key classes.
const char* KeyKind(CK_OBJECT_CLASS objectClass) { return objectClass == CKO_PRIVATE_KEY ? "private" : "public"; }

// A status report's kind: the certificate request's type (empty for the report of an installation), or
// the token behaviour's.
std::wstring ReportType(const ws::TokenWsRequest& request) {
  // Only the front request decides; a certificate request without a type gives an empty kind,
  // which InstallationReports counts as an installation report.
  if (!request.certificateRequests.empty()) return request.certificateRequests.front().type.value_or(std::wstring());
  // A behaviour without a type gives "(none)", which is not empty, so it is never taken for an
  // installation report.
  if (!request.tokenBehaviors.empty()) return request.tokenBehaviors.front().type.value_or(L"(none)");
  return L"(none)";
}

class RuleCheck {
 public:
  explicit RuleCheck(const RunFacts& facts) : m_facts(facts) {}

  // The checks are independent reads of m_facts, so the order fixes only the order of the
  // messages.
  std::vector<std::string> Run() {
    CertificatesLeaveOnlyWhenTheyMay();
    CertificatesKeepTheirKeys();
    RequestsKeepTheirKeys();
    KeysStayWhileUsed();
    InstalledCertificatesStay();
    FailedCallsAreLogged();
    SuccessIsClaimedOnlyForWorkDone();
    NoObjectIsMadeTwice();
    WhatIsGoneIsToldAsGone();
    SigningFailuresStopNoCleanUp();
    // m_broken is moved out, so a RuleCheck gives its findings once; BrokenRules makes a fresh one
    // per call.
    return std::move(m_broken);
  }

 private:
  const TokenObjects& before() const { return m_facts.before; }
  const TokenObjects& after() const { return m_facts.after; }
  const RunClaims& claims() const { return m_facts.claims; }

  void Broken(std::string text) { m_broken.push_back(std::move(text)); }

  // Counts the exchanges of one operation whose request passes kind; with acceptedOnly, only those
  // answered Accepted. For example, two SetStatusInfo reports, one Dropped, give 2, or 1 with
  // acceptedOnly.
  int Count(ws::Operation operation, bool acceptedOnly, const std::function<bool(const ws::TokenWsRequest&)>& kind) const {
    return static_cast<int>(std::count_if(m_facts.exchanges.begin(), m_facts.exchanges.end(), [&](const auto& e) {
      return e.operation == operation && (!acceptedOnly || e.outcome == ServiceOutcome::Accepted) && kind(e.request);
    }));
  }
  int InstallationReports(bool acceptedOnly) const {
    // An installation report is a SetStatusInfo whose ReportType is empty.
    return Count(ws::Operation::SetStatusInfo, acceptedOnly, [](const auto& r) { return ReportType(r).empty(); });
  }
  int Shown(const wchar_t* key) const {
    // Matches whole localized texts, so a shown text that only contains the key's text is not
    // counted.
    return static_cast<int>(std::count(claims().shown.begin(), claims().shown.end(), LangText(key)));
  }
  int IssuedOnToken() const {
    // An issued certificate counts only when its DER is on the token after the run.
    return static_cast<int>(std::count_if(claims().issued.begin(), claims().issued.end(),
                                          [&](const IssuedCertificate& c) { return after().HoldsCertificate(c.der); }));
  }
  bool TakenAreGone() const {
    // True when nothing was to be taken, since none_of over an empty list holds.
    return std::none_of(claims().taken.begin(), claims().taken.end(),
                        [&](const std::string& der) { return after().HoldsCertificate(der); });
  }

  // A certificate the run was to take off was on the token before it and is not after it.
  bool SomeTakenLeft() const {
    // False when nothing was to be taken.
    return std::any_of(claims().taken.begin(), claims().taken.end(), [&](const std::string& der) {
      return before().HoldsCertificate(der) && !after().HoldsCertificate(der);
    });
  }

  // A certificate of the token before the run that may have gone in it.
  bool MayGo(const std::string& der) const {
    // Any accepted installation report makes every replaced certificate free to go; the report is
    // not matched to the certificate that replaces it.
    return claims().emptiesToken || Contains(claims().taken, der) ||
           (Contains(claims().replaced, der) && InstallationReports(true) > 0);
  }

  void CertificatesLeaveOnlyWhenTheyMay() {
    for (const auto& certificate : before().certificates) {
      if (!after().HoldsCertificate(certificate.der) && !MayGo(certificate.der)) {
        Broken("rule 2: the certificate \"" + certificate.name + "\" left the token");
      }
    }
  }

  void CertificatesKeepTheirKeys() {
    for (const auto& certificate : after().certificates) {
      for (const CK_OBJECT_CLASS keyClass : {CKO_PRIVATE_KEY, CKO_PUBLIC_KEY}) {
        // A certificate that came without its key keeps none.
        const bool hadKey = before().HoldsKey(keyClass, certificate.keyValue) ||
                            !before().HoldsCertificate(certificate.der);
        // A certificate new in this run has hadKey true for both classes, so both its private and
        // its public key must be on the token afterwards.
        if (hadKey && !after().HoldsKey(keyClass, certificate.keyValue)) {
          Broken(std::string("rule 1: the ") + KeyKind(keyClass) + " key of the certificate \"" + certificate.name +
                 "\" on the token is gone");
        }
      }
    }
  }

  void RequestsKeepTheirKeys() {
    // While the token is being emptied, every key may go.
    if (claims().emptiesToken) return;
    for (const ServiceExchange& exchange : m_facts.exchanges) {
      // Refused requests are skipped; requests answered Accepted, Dropped or WithoutReturn may
      // still bring a certificate, so their key must stay.
      if (exchange.operation != ws::Operation::SendCsr || exchange.outcome == ServiceOutcome::Refused) continue;
      const std::string requested = RequestedKeyValue(exchange.request);
      // An empty value means the CSR could not be read, and the request is not checked.
      if (!requested.empty() && !after().HoldsKey(CKO_PRIVATE_KEY, requested)) {
        Broken(std::string("rule 1: the key of a request answered ") + ToText(exchange.outcome) + " is gone");
      }
    }
  }

  void KeysStayWhileUsed() {
    if (claims().emptiesToken) return;
    for (const auto& key : before().keys) {
      if (after().HoldsKey(key.objectClass, key.publicValue)) continue;
      const auto certifies = [&](const auto& certificate) { return certificate.keyValue == key.publicValue; };
      // The first certificate for the key only names it in the message; the all_of below checks
      // every one.
      const auto certificate = std::find_if(before().certificates.begin(), before().certificates.end(), certifies);
      // Its certificates went as they might, and none left on the token uses it.
      const bool released = certificate != before().certificates.end() && !after().Certifies(key.publicValue) &&
                            std::all_of(before().certificates.begin(), before().certificates.end(), [&](const auto& c) {
                              return !certifies(c) || MayGo(c.der);
                            });
      if (!released) {
        const std::string owner = certificate == before().certificates.end()
                                      ? "with CKA_ID " + BytesToHex(key.id.data(), key.id.size()) + " and without a certificate"
                                      : "of \"" + certificate->name + "\"";
        Broken(std::string("rule 1: the ") + KeyKind(key.objectClass) + " key " + owner + " is gone");
      }
    }
  }

  void InstalledCertificatesStay() {
    for (const ServiceExchange& exchange : m_facts.exchanges) {
      // Reports are taken whatever their outcome. ReportType is empty only when
      // certificateRequests has an element, so front() below has one.
      if (exchange.operation != ws::Operation::SetStatusInfo || !ReportType(exchange.request).empty()) continue;
      // A report without a requestId reads as 0 and is met only by an issued certificate with
      // requestId 0.
      const int requestId = exchange.request.certificateRequests.front().requestId.value_or(0);
      const bool onToken = std::any_of(claims().issued.begin(), claims().issued.end(), [&](const IssuedCertificate& c) {
        return c.requestId == requestId && after().HoldsCertificate(c.der);
      });
      if (!onToken) {
        Broken("rule 3: the installation for request " + std::to_string(requestId) +
               " was reported, but no certificate issued for it is on the token");
      }
    }
  }

  void FailedCallsAreLogged() {
    // Looks for the call's name followed by " failed" anywhere in the run's log.
    if (!m_facts.failedCall.empty() && m_facts.log.find(m_facts.failedCall + " failed") == std::string::npos) {
      Broken("rule 4: the failed " + m_facts.failedCall + " is not in the log");
    }
  }

  void SuccessIsClaimedOnlyForWorkDone() {
    // "58=" may be shown no more often than the smaller of the accepted installation reports and
    // the issued certificates on the token: shown twice with two accepted reports but one
    // certificate installed gives 2 > 1, which breaks the rule.
    if (Shown(L"58=") > std::min(InstallationReports(true), IssuedOnToken())) {
      Broken("rule 5: \"58=\" shown without an installed certificate whose report was accepted");
    }
    const auto any = [](const ws::TokenWsRequest&) { return true; };
    if (Shown(L"811=") > 0 && (!TakenAreGone() || Count(ws::Operation::UpdateRemovedCertificate, true, any) == 0)) {
      Broken("rule 5: \"811=\" shown, but the certificate is on the token or its removal was not accepted");
    }
    // A removal report of any outcome needs every taken certificate gone.
    if (Count(ws::Operation::UpdateRemovedCertificate, false, any) > 0 && !TakenAreGone()) {
      Broken("rule 5: a removal was reported for a certificate still on the token");
    }
    // A revocation report needs every taken certificate gone and at least one of them present
    // before the run.
    if (Count(ws::Operation::SetStatusInfo, false, [](const auto& r) { return ReportType(r) == L"REVOKE"; }) > 0) {
      if (!TakenAreGone()) Broken("rule 5: a revocation was reported for a certificate still on the token");
      if (!SomeTakenLeft()) Broken("rule 5: a revocation was reported, but no certificate it names left the token");
    }
    const auto initialised = [](const ws::TokenWsRequest& r) {
      return ReportType(r) == L"INITIALIZE" || ReportType(r) == L"PERMANENT_INITIALZED";
    };
    // An emptying report of any outcome needs the token to hold no certificate and no key
    // afterwards.
    if (Count(ws::Operation::SetStatusInfo, false, initialised) > 0 &&
        (!after().certificates.empty() || !after().keys.empty())) {
      Broken("rule 5: the token's emptying was reported, but objects are left on it");
    }
    // The remaining checks apply only to runs that claim success.
    if (!claims().endedWithSuccess) return;
    if (!TakenAreGone()) Broken("rule 5: the run ended with success, but the certificate is still on the token");
    // Only the last sendCsr counts, so a refused request followed by an accepted one still allows
    // success.
    const auto sent = std::find_if(m_facts.exchanges.rbegin(), m_facts.exchanges.rend(),
                                   [](const auto& e) { return e.operation == ws::Operation::SendCsr; });
    if (sent != m_facts.exchanges.rend() && sent->outcome != ServiceOutcome::Accepted) {
      Broken(std::string("rule 5: the run ended with success after a request answered ") + ToText(sent->outcome));
    }
    // An issued certificate that is not on the token needs at least one "59=" shown.
    if (IssuedOnToken() < static_cast<int>(claims().issued.size()) && Shown(L"59=") == 0) {
      Broken("rule 5: the run ended with success, but an issued certificate is neither installed nor reported failed");
    }
  }

  void NoObjectIsMadeTwice() {
    const auto copies = [](const TokenObjects& token, const auto& same) {
      return std::count_if(token.certificates.begin(), token.certificates.end(), same);
    };
    for (const auto& certificate : after().certificates) {
      const auto same = [&](const auto& c) { return c.der == certificate.der; };
      // The allowed count is the count before the run, or 1 for a certificate that is new: one
      // stored twice before may stay twice, a new one only once.
      if (copies(after(), same) > std::max<std::ptrdiff_t>(copies(before(), same), 1)) {
        Broken("rule 6: the certificate \"" + certificate.name + "\" is on the token more often than one call leaves it");
        // Stops at the first excess, so at most one certificate and one key message are given.
        return;
      }
    }
    const auto keyCopies = [](const TokenObjects& token, const TokenObjects::Key& key) {
      return std::count_if(token.keys.begin(), token.keys.end(), [&](const auto& k) {
        return k.objectClass == key.objectClass && k.publicValue == key.publicValue;
      });
    };
    for (const auto& key : after().keys) {
      if (keyCopies(after(), key) > std::max<std::ptrdiff_t>(keyCopies(before(), key), 1)) {
        Broken(std::string("rule 6: a ") + KeyKind(key.objectClass) +
               " key is on the token more often than one call leaves it");
        return;
      }
    }
  }

  void WhatIsGoneIsToldAsGone() {
    // Applies only when C_DestroyObject was the call made to fail, it took effect, and the run had
    // certificates to take off.
    if (m_facts.failedCall != "C_DestroyObject" || !m_facts.failedCallTookEffect || claims().taken.empty()) return;
    const bool wereThere = std::all_of(claims().taken.begin(), claims().taken.end(),
                                       [&](const std::string& der) { return before().HoldsCertificate(der); });
    // When the destroy did not take every certificate off, or one of them was never there, the
    // rule does not apply.
    if (!wereThere || !TakenAreGone()) return;
    const auto any = [](const ws::TokenWsRequest&) { return true; };
    // Removal and revocation reports of any outcome both count as telling the service.
    const int told = Count(ws::Operation::UpdateRemovedCertificate, false, any) +
                     Count(ws::Operation::SetStatusInfo, false, [](const auto& r) { return ReportType(r) == L"REVOKE"; });
    if (told == 0) Broken("rule 7: the certificate left the token, but the service was not told");
    if (Shown(L"830=") > 0) Broken("rule 7: the certificate left the token, but the holder was told its deletion failed");
  }

  // The key of a request the service received, whatever it answered.
  bool Requested(const std::string& publicValue) const {
    // Any outcome counts: the service received the request even if its answer was lost.
    return std::any_of(m_facts.exchanges.begin(), m_facts.exchanges.end(), [&](const ServiceExchange& e) {
      return e.operation == ws::Operation::SendCsr && RequestedKeyValue(e.request) == publicValue;
    });
  }

  void SigningFailuresStopNoCleanUp() {
    const std::string& call = m_facts.failedCall;
    // Rule 8 applies only when a signing call was made to fail.
    if (call != "C_SignInit" && call != "C_Sign") return;
    for (const auto& key : after().keys) {
      // A key may stay when it was there before, a certificate on the token uses it, or a request
      // for it reached the service.
      if (before().HoldsKey(key.objectClass, key.publicValue) || after().Certifies(key.publicValue) ||
          Requested(key.publicValue)) {
        continue;
      }
      Broken(std::string("rule 8: a ") + KeyKind(key.objectClass) +
             " key made for a request the service never received stays after the failed " + call);
      return;
    }
    // Replaced certificates have to go only once an installation report was accepted.
    if (InstallationReports(true) == 0) return;
    for (const auto& certificate : before().certificates) {
      if (Contains(claims().replaced, certificate.der) && after().HoldsCertificate(certificate.der)) {
        Broken("rule 8: the replaced certificate \"" + certificate.name +
               "\" stays beside the one whose installation was accepted, after the failed " + call);
      }
    }
  }

  // Held by reference, so the RunFacts must outlive the check; BrokenRules uses it within one
  // expression.
  const RunFacts& m_facts;
  std::vector<std::string> m_broken;
};

}  // namespace

// A null key gives an empty value, which matches no real key's value.
std::string PublicValueOfKey(EVP_PKEY* key) { return key != nullptr ? tokenbed::PublicValue(key) : std::string(); }

std::string RequestedKeyValue(const ws::TokenWsRequest& request) {
  // No certificate request, or one without a CSR, gives an empty value.
  if (request.certificateRequests.empty() || !request.certificateRequests.front().csr) return {};
  const ossl::X509ReqPtr csr = testpki::RequestFromDer(Base64DecodeAny(*request.certificateRequests.front().csr));
  return csr ? PublicValueOfKey(X509_REQ_get0_pubkey(csr.get())) : std::string();
}

// Appends without merging, so an object held by both sets appears twice, and rule 6 counts both.
void TokenObjects::Add(const TokenObjects& other) {
  certificates.insert(certificates.end(), other.certificates.begin(), other.certificates.end());
  keys.insert(keys.end(), other.keys.begin(), other.keys.end());
}

bool TokenObjects::HoldsCertificate(const std::string& der) const {
  return std::any_of(certificates.begin(), certificates.end(), [&](const Certificate& c) { return c.der == der; });
}

bool TokenObjects::HoldsKey(CK_OBJECT_CLASS objectClass, const std::string& publicValue) const {
  return std::any_of(keys.begin(), keys.end(),
                     [&](const Key& k) { return k.objectClass == objectClass && k.publicValue == publicValue; });
}

bool TokenObjects::Certifies(const std::string& publicValue) const {
  return std::any_of(certificates.begin(), certificates.end(),
                     [&](const Certificate& c) { return c.keyValue == publicValue; });
}

TokenObjects ReadTokenObjects(const tokenbed::TokenBed& bed, tokenbed::Token token,
                              std::initializer_list<std::string> userPins) {
  // PINs are tried in the given order; the first one for which bed.Objects does not throw is used.
  for (const std::string& pin : userPins) {
    token.userPin = pin;
    std::vector<tokenbed::ObjectView> views;
    try {
      views = bed.Objects(token);
    } catch (const std::exception&) {
      continue;  // not this PIN
    }
    TokenObjects objects;
    for (const tokenbed::ObjectView& view : views) {
      // Only certificates, private keys and public keys are kept; other object classes are
      // ignored.
      if (view.objectClass == CKO_CERTIFICATE) {
        const ossl::X509Ptr certificate = testpki::CertificateFromDer(view.value);
        objects.certificates.push_back({view.value,
                                        PublicValueOfKey(X509_get0_pubkey(certificate.get())),
                                        CommonName(certificate.get())});
      } else if (view.objectClass == CKO_PRIVATE_KEY || view.objectClass == CKO_PUBLIC_KEY) {
        objects.keys.push_back({view.objectClass, view.publicValue, view.id});
      }
    }
    return objects;
  }
  // The test is marked failed, but an empty set is returned so the caller can go on.
  ADD_FAILURE() << "no PIN opens the token";
  return {};
}

const char* ToText(ServiceOutcome outcome) {
  switch (outcome) {
    case ServiceOutcome::Accepted:
      return "accepted";
    case ServiceOutcome::Refused:
      return "refused";
    case ServiceOutcome::Dropped:
      return "dropped after it was sent";
    case ServiceOutcome::WithoutReturn:
      return "without return";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

std::vector<std::string> BrokenRules(const RunFacts& facts) { return RuleCheck(facts).Run(); }

}  // namespace holder_rules
