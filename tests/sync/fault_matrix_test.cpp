// One fault at a time, on every flow that creates, replaces or removes keys or certificates: each token
// call failing once at each point the flow makes it (with the device's error, "no such attribute", the
// device removed or the session gone, and for calls that write, also after taking effect), the token
// pulled out before each token call and at each moment the holder is shown something, another token
// put in between two attempts of a request, and each service call refused, dropped after it was sent or
// answered without its "return". Every flow runs on a token the program filled and on one another tool
// filled (no container names, CKA_IDs of the tool's choosing shared by several keys, EC and Ed25519 keys
// beside the RSA ones, EC private keys that a public key object of their CKA_ID or their own public key
// information ties to another key, two certificates on one key, one of them written as RSA-PSS, a
// certificate without its key, another issuer's certificate with the serial number of one of the
// holder's). The holder's certificates are the service's CA's. Some flows add objects of their own
// (another issuer's certificate with a serial no certificate of the holder has, two certificates of the
// service's CA with one serial). After each run the holder's rules (holder_rules.h) hold against the
// tokens' objects before and after. Each flow on each filling is split into tests by class of faults,
// so that each is short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <openssl/rand.h>

#include "app/sync/token_sync.h"
#include "core/base64.h"
#include "core/lang_text.h"
#include "core/service_enums.h"
#include "flows/certificate_deletion.h"
#include "flows/certificate_submission.h"
#include "flows/issuers_meant.h"
#include "flows/renewal_issuance.h"
#include "flows/subject_text.h"
#include "flows/token_certificates.h"
#include "platform/text_convert.h"
#include "testbed/pki/test_pki.h"
#include "testbed/service/loopback_service.h"
#include "testbed/token/fixture/token_bed.h"
#include "tests/support/service_keys.h"
#include "tests/sync/flow_pages_host.h"
#include "tests/support/test_log.h"
#include "tests/support/test_settings.h"
#include "tests/sync/holder_rules.h"
#include "tests/sync/recording_ui.h"
#include "tests/sync/sync_fixture.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"
#include "token/user_pin_prompt.h"
#include "ws/service_context.h"

namespace {

using holder_rules::RunClaims;
using holder_rules::ServiceOutcome;

// What a failing token call answers: the device's error, "no such attribute" (which a reading may take
// for an answer), the device gone, the session gone.
constexpr CK_RV kFaultCodes[] = {CKR_DEVICE_ERROR, CKR_ATTRIBUTE_TYPE_INVALID, CKR_DEVICE_REMOVED,
                                 CKR_SESSION_HANDLE_INVALID};
constexpr const char* kCallsToFail[] = {"C_FindObjectsInit", "C_FindObjects",     "C_GetAttributeValue", "C_CreateObject",
                                        "C_DestroyObject",   "C_GenerateKeyPair", "C_Sign"};
// Calls that may take effect and still answer with a failure.
constexpr std::string_view kCallsThatWrite[] = {"C_CreateObject", "C_DestroyObject"};
constexpr unsigned kCountingAfter = 1000000;  // a failure never reached, whose countdown counts the calls
constexpr char kNewUserPin[] = "97531975";    // set by the service's PIN resets
constexpr char kClientPassword[] = "client-password";
constexpr ServiceOutcome kOtherOutcomes[] = {ServiceOutcome::Refused, ServiceOutcome::Dropped,
                                             ServiceOutcome::WithoutReturn};

enum class Filling { ByTheProgram, ByAnotherTool };

constexpr ws::Operation kOperations[] = {
#define KW_WS_OPERATION(Enum, wireName) ws::Operation::Enum,
    KW_WS_OPERATIONS(KW_WS_OPERATION)
#undef KW_WS_OPERATION
};

// Keys made once for the whole matrix: making a key takes longer than a run.
struct Keys {
  ossl::PKey a = testpki::MakeRsaKey(1024);
  ossl::PKey b = testpki::MakeRsaKey(1024);
  ossl::PKey y = testpki::MakeRsaKey(1024);
  ossl::PKey z = testpki::MakeEcKey("P-256");
  ossl::PKey lone = testpki::MakeEcKey("P-384");
  ossl::PKey mispaired = testpki::MakeEcKey("P-256");  // its CKA_ID's public key object holds Z's point
  ossl::PKey stating = testpki::MakeEcKey("P-256");    // its own CKA_PUBLIC_KEY_INFO states Z's key
  ossl::PKey edwards = testpki::MakeEd25519Key();
  ossl::PKey stranger = testpki::MakeRsaKey(1024);  // certified by another issuer with A's serial
  testpki::TestCa otherIssuer{"KW Other CA", 1024};
  ossl::PKey namesake = testpki::MakeRsaKey(1024);  // certified by another issuer with a serial of its own
  ossl::PKey twinFirst = testpki::MakeRsaKey(1024);  // two certificates of the service's CA with one serial
  ossl::PKey twinSecond = testpki::MakeRsaKey(1024);
  ossl::PKey waiting = testpki::MakeRsaKey(1024);
  ossl::PKey elsewhere = testpki::MakeRsaKey(1024);
  ossl::PKey restoredFirst = testpki::MakeRsaKey(1024);
  ossl::PKey restoredSecond = testpki::MakeRsaKey(1024);
  ossl::PKey client = testpki::MakeRsaKey(2048);
  // The service's certificate for the client key, as the key backups are enciphered to it.
  ossl::X509Ptr serviceCertificate = testpki::TestCa("KW Service CA", 1024).Issue(client.get(), {{"CN", "service"}});
};
const Keys& SharedKeys() {
  static const Keys keys;
  return keys;
}

// What the flows name on a filled token. Certificate A is the one deleted, revoked or renewed; on a
// token another tool filled a second certificate A2 is for A's key too.
struct Filled {
  tokenbed::KeyPairOnToken a;
  std::string aContainer;            // empty on a token another tool filled
  tokenbed::KeyPairOnToken waiting;  // a key pair whose certificate is still to come
  // On a token another tool filled:
  ossl::X509Ptr withoutKey;  // a certificate whose key is elsewhere
  ossl::X509Ptr ofEcKey;     // Z's certificate, whose point other EC keys only claim
  ossl::X509Ptr besidePss;   // Y's certificate, whose key an RSA-PSS certificate also certifies
  // The certificates (DER) the flow put on the token besides the filling.
  std::vector<std::string> besides;
};

// holdersCa: the CA that issued the holder's certificates, the service's.
Filled Fill(tokenbed::TokenBed& bed, const tokenbed::Token& token, Filling filling, const testpki::TestCa& holdersCa) {
  const Keys& keys = SharedKeys();
  Filled filled;
  if (filling == Filling::ByTheProgram) {
    // As the program's own containers: one name as container name, label and CKA_ID.
    const auto named = [&](EVP_PKEY* key, const char* name, const char* cn, const char* serial, bool certified) {
      return bed.AddKeyPair(token, {.subject = {{"CN", cn}}, .certificateSerialHex = serial, .containerName = name,
                                    .id = name, .key = key, .withCertificate = certified, .issuer = &holdersCa});
    };
    filled.a = named(keys.a.get(), "kw-a", "KW Holder A", "0A01", true);
    named(keys.b.get(), "kw-b", "KW Holder B", "0B01", true);
    filled.waiting = named(keys.waiting.get(), "kw-waiting", "KW Waiting", "", false);
    filled.aContainer = "kw-a";
    return filled;
  }
  // The tool numbers its objects: A's CKA_ID is also on an RSA key Y, an EC key pair Z and an Ed25519
  // key pair, whose certificates carry CKA_IDs of their own, and on a lone EC key of another curve; A2,
  // written later, has a number of its own too.
  const std::string sharedId = "\x02";
  const auto certifyBy = [&](const testpki::TestCa& issuer, EVP_PKEY* key, const char* cn, const char* serial,
                             const std::string& id) {
    testpki::CertificateOptions options;
    options.serialHex = serial;
    ossl::X509Ptr certificate = issuer.Issue(key, {{"CN", cn}}, options);
    bed.AddCertificate(token, certificate.get(), {.id = id});
    return certificate;
  };
  const auto certify = [&](EVP_PKEY* key, const char* cn, const char* serial, const std::string& id) {
    return certifyBy(holdersCa, key, cn, serial, id);
  };
  filled.a = bed.AddKeyPair(token, {.subject = {{"CN", "KW Holder A"}}, .certificateSerialHex = "0A01",
                                    .id = sharedId, .key = keys.a.get(), .issuer = &holdersCa});
  certify(keys.a.get(), "KW Holder A2", "0A02", "\x03");
  bed.AddKeyPair(token, {.id = sharedId, .key = keys.y.get(), .withCertificate = false});
  filled.besidePss = certify(keys.y.get(), "KW Holder Y", "0B01", "\x06");
  // Y's key again, its SubjectPublicKeyInfo written as RSASSA-PSS.
  certify(testpki::AsRsaPssPublicKey(keys.y.get()).get(), "KW Holder Y PSS", "0B02", "\x08");
  bed.AddKeyPair(token, {.id = sharedId, .key = keys.z.get(), .withCertificate = false});
  filled.ofEcKey = certify(keys.z.get(), "KW Holder Z", "0D01", "\x05");
  bed.AddKeyPair(token, {.id = sharedId, .key = keys.lone.get(), .withCertificate = false});
  bed.AddKeyPair(token, {.id = sharedId, .key = keys.edwards.get(), .withCertificate = false});
  // An EC private key whose CKA_ID and curve a public key object of Z's point shares, as one left from
  // an older key; and one whose own CKA_PUBLIC_KEY_INFO states Z's key.
  bed.AddKeyPair(token, {.id = "\x0A", .key = keys.mispaired.get(), .withPublicKey = false, .withCertificate = false});
  bed.AddKeyPair(token, {.id = "\x0A", .key = keys.z.get(), .withPrivateKey = false, .withCertificate = false});
  bed.AddKeyPair(token, {.id = "\x0C", .key = keys.stating.get(), .statedPublicKey = keys.z.get(),
                         .withPublicKey = false, .withCertificate = false});
  filled.withoutKey = certify(keys.elsewhere.get(), "KW Holder C", "0C01", "\x07");
  filled.waiting = bed.AddKeyPair(token, {.id = "\x09", .key = keys.waiting.get(), .withCertificate = false});
  // Another issuer's certificate with A's serial number, with its key pair.
  bed.AddKeyPair(token, {.id = "\x0B", .key = keys.stranger.get(), .withCertificate = false});
  certifyBy(keys.otherIssuer, keys.stranger.get(), "KW Stranger", "0A01", "\x0B");
  return filled;
}

std::string CodeName(CK_RV code) {
  switch (code) {
    case CKR_DEVICE_ERROR:
      return "CKR_DEVICE_ERROR";
    case CKR_ATTRIBUTE_TYPE_INVALID:
      return "CKR_ATTRIBUTE_TYPE_INVALID";
    case CKR_DEVICE_REMOVED:
      return "CKR_DEVICE_REMOVED";
    case CKR_SESSION_HANDLE_INVALID:
      return "CKR_SESSION_HANDLE_INVALID";
  }
  return std::to_string(code);
}

// One fault of the matrix.
struct Fault {
  enum class Kind { None, TokenCall, PullBeforeCall, Removal, Swap, Service };
  Kind kind = Kind::None;
  std::string call{};  // TokenCall: fails once, after `after` calls passed
  unsigned after = 0;  // TokenCall: as above; PullBeforeCall: the token calls that pass before it goes
  CK_RV code = CKR_DEVICE_ERROR;
  bool perform = false;  // TokenCall: the call takes effect, then answers the code
  int moment = 0;  // Removal: the token pulled out at the holder's moment of that number (1-based)
  ws::Operation operation{};  // Service: the call of that operation and index answered so
  std::size_t index = 0;
  ServiceOutcome outcome = ServiceOutcome::Accepted;
  tokenbed::ListOrder listOrder = tokenbed::ListOrder::kSoftHsm;  // None: how the token lists its objects

  std::string Describe() const {
    switch (kind) {
      case Kind::None:
        switch (listOrder) {
          case tokenbed::ListOrder::kSoftHsm:
            return "no fault";
          case tokenbed::ListOrder::kByIdAscending:
            return "no fault, the token listing its objects by CKA_ID";
          case tokenbed::ListOrder::kByIdDescending:
            return "no fault, the token listing its objects by CKA_ID descending";
        }
        return {};
      case Kind::TokenCall:
        return call + (perform ? " taking effect and answering " : " answering ") + CodeName(code) + " at its call " +
               std::to_string(after + 1);
      case Kind::PullBeforeCall:
        return "the token pulled out before its call " + std::to_string(after + 1);
      case Kind::Removal:
        return "the token pulled out at the holder's moment " + std::to_string(moment);
      case Kind::Swap:
        return "another token put in between the attempts";
      case Kind::Service:
        return std::string(ws::OperationName(operation)) + " call " + std::to_string(index + 1) + " " +
               holder_rules::ToText(outcome);
    }
    return {};
  }
};

// The failures of one call at one of its points. Each code meets each call of every flow: a call made
// fewer times than there are codes answers every code at each point, one made more often one code a
// point in turn. C_GetAttributeValue, whose "no such attribute" a reading may take for an answer, answers
// it at every other point: every reading is a call for the lengths and one for the values, so each
// reading's first call meets it (which fails the reading as the second would), and its second call one
// of the other codes in turn. A call that writes also takes effect before answering, at every point.
std::vector<Fault> FaultsOfCall(const std::string& call, unsigned after, unsigned made) {
  const auto failing = [&](CK_RV code, bool perform) {
    return Fault{.kind = Fault::Kind::TokenCall, .call = call, .after = after, .code = code, .perform = perform};
  };
  constexpr std::size_t kCodes = std::size(kFaultCodes);
  std::vector<Fault> faults;
  if (made < kCodes) {
    for (const CK_RV code : kFaultCodes) faults.push_back(failing(code, false));
  } else if (call == "C_GetAttributeValue") {
    constexpr CK_RV kOtherCodes[] = {CKR_DEVICE_ERROR, CKR_DEVICE_REMOVED, CKR_SESSION_HANDLE_INVALID};
    faults.push_back(failing(after % 2 == 0 ? CKR_ATTRIBUTE_TYPE_INVALID : kOtherCodes[after / 2 % 3], false));
  } else {
    faults.push_back(failing(kFaultCodes[after % kCodes], false));
  }
  if (std::find(std::begin(kCallsThatWrite), std::end(kCallsThatWrite), call) != std::end(kCallsThatWrite)) {
    faults.push_back(failing(kFaultCodes[after % kCodes], true));
  }
  return faults;
}

using MatrixHost = synctest::FlowPagesHost;

// What a flow has to work with in one run.
struct FlowContext {
  testsvc::LoopbackService& service;
  const tokenbed::Token& token;
  const Filled& filled;
  MatrixHost& host;
  synctest::RecordingUi& ui;
  KeptRequestKey& kept;
  std::function<void()> betweenAttempts{};

  std::wstring Serial() const { return Utf8ToWide(token.serial); }
  // Between two attempts of one request: the page stays open while the holder may change tokens.
  void BetweenAttempts() const {
    if (betweenAttempts) betweenAttempts();
  }
  std::wstring Thumbprint(const X509* certificate) const { return synctest::ThumbprintOf(certificate); }
  std::string ADer() const { return testpki::ToDer(filled.a.certificate.get()); }
  // The synchronisation of the token as the main window starts it: only on a complete read of its
  // certificates.
  void Synchronise() {
    std::optional<std::vector<TokenCertificate>> certificates = ReadCompleteTokenCertificateList();
    if (!certificates) return;
    RunTokenSync(TokenSyncInputs{Serial(), service.endpoint(), std::move(*certificates)}, ui, ui);
  }
};

// Something a run of the flow without a fault has done.
struct WorkCheck {
  const char* what;
  std::function<bool(const holder_rules::RunFacts&)> done;
};

struct Flow {
  const char* name{};
  // How the service accepts each call of the flow (an accepted empty answer for calls not named).
  std::function<std::map<ws::Operation, testsvc::Answer>(FlowContext&)> accepted{};
  // Answers the flow itself fixes by operation and index, before any fault.
  std::map<ws::Operation, std::vector<ServiceOutcome>> fixed{};
  std::function<RunClaims(FlowContext&)> run{};
  // Its work, done when nothing fails.
  std::vector<WorkCheck> work{};
  // Run from a page: a run that a failed token call keeps from its work tells the holder why.
  bool fromAPage = true;
  // Keeps a key the token holds by its container name: on a token another tool filled it stops at once
  // with "184=", sending nothing.
  bool needsContainerNames = false;
  // The one filling it runs on (the certificate it names is on that one only); both when empty.
  std::optional<Filling> only{};
  // Makes two attempts of one request (context.BetweenAttempts() between them): another token may be put
  // in meanwhile.
  bool twoAttempts = false;
  // What the token holds besides its filling, put there by another tool (holdersCa is the service's
  // CA): the certificates' DER.
  std::function<std::vector<std::string>(tokenbed::TokenBed&, const tokenbed::Token&, const testpki::TestCa& holdersCa)>
      alsoOnToken{};
  // Its run without a fault is made with the token listing its objects by CKA_ID, both ways: what a
  // serial alone names must not depend on where the token lists it.
  bool listedBothWays = false;
};

bool AllGone(const std::vector<std::string>& certificates, const holder_rules::TokenObjects& token) {
  return std::none_of(certificates.begin(), certificates.end(), [&](const auto& der) { return token.HoldsCertificate(der); });
}

const WorkCheck kTakesTheCertificateOff{"take the certificate off the token", [](const holder_rules::RunFacts& f) {
                                          return AllGone(f.claims.taken, f.after);
                                        }};
const WorkCheck kRemovesTheReplaced{"remove the replaced certificate", [](const holder_rules::RunFacts& f) {
                                      return AllGone(f.claims.replaced, f.after);
                                    }};
const WorkCheck kInstallsTheIssued{"install the issued certificate", [](const holder_rules::RunFacts& f) {
                                     return !f.claims.issued.empty() &&
                                            std::all_of(f.claims.issued.begin(), f.claims.issued.end(),
                                                        [&](const auto& c) { return f.after.HoldsCertificate(c.der); });
                                   }};
const WorkCheck kEmptiesTheToken{"empty the token", [](const holder_rules::RunFacts& f) {
                                   return f.after.certificates.empty() && f.after.keys.empty();
                                 }};

WorkCheck Shows(const wchar_t* key) {
  return {"show its success", [key](const holder_rules::RunFacts& f) {
            return std::count(f.claims.shown.begin(), f.claims.shown.end(), LangText(key)) > 0;
          }};
}

// The last sendCsr asks for a certificate of that key.
WorkCheck LastRequestFor(EVP_PKEY* key) {
  return {"send its last request for the key it was given", [key](const holder_rules::RunFacts& f) {
            const auto sent = std::find_if(f.exchanges.rbegin(), f.exchanges.rend(),
                                           [](const auto& e) { return e.operation == ws::Operation::SendCsr; });
            return sent != f.exchanges.rend() &&
                   holder_rules::RequestedKeyValue(sent->request) == holder_rules::PublicValueOfKey(key);
          }};
}

testsvc::Answer Issuing() {
  testsvc::Answer answer = testsvc::Answer::Accepted();
  answer.issueCertificates = true;
  return answer;
}

std::map<ws::Operation, testsvc::Answer> IssuingSendCsr(FlowContext&) { return {{ws::Operation::SendCsr, Issuing()}}; }

ws::TokenWsResponse Queued(std::vector<ws::CertificateRequest> requests, std::vector<ws::TokenBehavior> behaviors = {}) {
  ws::TokenWsResponse answer;
  answer.certificateRequests = std::move(requests);
  answer.tokenBehaviors = std::move(behaviors);
  return answer;
}

// --- The flows -----------------------------------------------------------------------------------

// The holder deletes a certificate: the page runs behind the PIN gate, so the session is logged in.
std::function<RunClaims(FlowContext&)> Deleting(std::function<const X509*(const Filled&)> chosen) {
  return [chosen](FlowContext& context) {
    P11LoginUser(Utf8ToWide(context.token.userPin));
    const X509* certificate = chosen(context.filled);
    const std::string der = testpki::ToDer(certificate);
    const CertificateDeletion deletion{.endpoint = context.service.endpoint(), .tokenSerial = context.Serial(),
                                       .certificateDer = der, .thumbprint = context.Thumbprint(certificate),
                                       .code = SecretText(context.host.code)};
    const CertificateDeletionResult result = DeleteCertificate(context.host, deletion);
    return RunClaims{.endedWithSuccess = result.deleted, .taken = {der}};
  };
}

// How the service names certificate A: by its thumbprint, or by its serial number alone (which another
// issuer's certificate on the token shares).
enum class Naming { ByThumbprint, BySerialAlone };
constexpr wchar_t kSerialOfA[] = L"0A01";
// Serials of certificates that are not the holder's: another issuer's certificate alone has the first,
// two certificates of the service's CA the second.
constexpr wchar_t kSerialOfANamesake[] = L"0E01";
constexpr wchar_t kSerialOfTwins[] = L"0F01";
// The service's CA as its profile sets name it.
constexpr wchar_t kServicesCaName[] = L"ZEL Test Service CA";

using Answers = std::map<ws::Operation, testsvc::Answer>;

// Another issuer's certificate, with its key pair, with a serial that no certificate of the holder has.
std::vector<std::string> AddNamesake(tokenbed::TokenBed& bed, const tokenbed::Token& token, const testpki::TestCa&) {
  const tokenbed::KeyPairOnToken namesake =
      bed.AddKeyPair(token, {.subject = {{"CN", "KW Namesake"}}, .certificateSerialHex = WideToUtf8(kSerialOfANamesake),
                             .id = "\x0E", .key = SharedKeys().namesake.get(), .issuer = &SharedKeys().otherIssuer});
  return {testpki::ToDer(namesake.certificate.get())};
}

// Two certificates of the service's CA with one serial (a CA's error), each with its key pair.
std::vector<std::string> AddTwins(tokenbed::TokenBed& bed, const tokenbed::Token& token,
                                  const testpki::TestCa& holdersCa) {
  const auto twin = [&](EVP_PKEY* key, const char* commonName, const char* id) {
    return testpki::ToDer(bed.AddKeyPair(token, {.subject = {{"CN", commonName}},
                                                 .certificateSerialHex = WideToUtf8(kSerialOfTwins), .id = id,
                                                 .key = key, .issuer = &holdersCa})
                              .certificate.get());
  };
  return {twin(SharedKeys().twinFirst.get(), "KW Twin 1", "\x0F"),
          twin(SharedKeys().twinSecond.get(), "KW Twin 2", "\x10")};
}

ws::CertificateRequest Delivery(FlowContext& context, EVP_PKEY* key, Naming naming, const wchar_t* serial) {
  const testsvc::IssuedCertificate issued =
      context.service.certificates().IssueForKey(key, {{"CN", "KW Delivered"}}, 91);
  ws::CertificateRequest request = testsvc::CertificateDesk::ToAnswer(issued);
  request.type = L"RENEWAL";
  request.deleteOldCertficate = true;
  if (naming == Naming::ByThumbprint) {
    request.thumbprintOldCert = context.Thumbprint(context.filled.a.certificate.get());
  } else {
    request.oldSerialNumber = serial;
  }
  return request;
}

// The synchronisation delivers a certificate for the key that replaces certificate A (or the one of
// the serial given).
std::function<Answers(FlowContext&)> Delivering(std::function<EVP_PKEY*(const Filled&)> key,
                                                Naming naming = Naming::ByThumbprint,
                                                const wchar_t* serial = kSerialOfA) {
  return [key, naming, serial](FlowContext& context) -> Answers {
    return {{ws::Operation::GetTokenInfo,
             testsvc::Answer::Accepted(Queued({Delivery(context, key(context.filled), naming, serial)}))}};
  };
}

// The synchronisation brings the revocation of certificate A (or of the serial given).
std::function<Answers(FlowContext&)> Revoking(Naming naming, const wchar_t* serial = kSerialOfA) {
  return [naming, serial](FlowContext& context) -> Answers {
    ws::CertificateRequest revoked;
    revoked.type = L"REVOKE";
    revoked.requestId = 61;
    if (naming == Naming::ByThumbprint) {
      revoked.thumbprint = context.Thumbprint(context.filled.a.certificate.get());
    } else {
      revoked.serialNumber = serial;
    }
    return {{ws::Operation::GetTokenInfo,
             testsvc::Answer::Accepted(
                 Queued({revoked}, {synctest::Behavior(L"DELETE_REVOKED_CERT", context.token.soPin, kNewUserPin)}))}};
  };
}

// The same answers, and the service's profile sets name its CA (which issued the holder's certificates).
std::function<Answers(FlowContext&)> WithTheServicesCaInItsProfiles(std::function<Answers(FlowContext&)> accepted) {
  return [accepted](FlowContext& context) {
    Answers answers = accepted(context);
    ws::TokenWsResponse profiles;
    profiles.certificationProfilesAndCAs.emplace();
    profiles.certificationProfilesAndCAs->certificationProfiles.emplace_back().caName = kServicesCaName;
    answers[ws::Operation::GetCertificationProfilesAndCAs] = testsvc::Answer::Accepted(profiles);
    return answers;
  };
}

// The caNames the main window holds once it has asked the service for its profile sets.
std::vector<std::wstring> CaNamesOfTheServicesProfiles(FlowContext& context) {
  ws::ServiceContext service(context.service.endpoint(), context.Serial());
  const ws::CallResult result = service.Call(ws::Operation::GetCertificationProfilesAndCAs, ws::TokenWsRequest{},
                                             ws::Reporting{.logFailure = true, .showRefusal = false});
  if (!result.accepted() || !result.response->certificationProfilesAndCAs) return {};
  return CaNamesOf(*result.response->certificationProfilesAndCAs);
}

RunClaims SynchroniseRevokingA(FlowContext& context) {
  context.Synchronise();
  return {.taken = {context.ADer()}};
}

RunClaims SynchroniseReplacingA(FlowContext& context) {
  context.Synchronise();
  return {.replaced = {context.ADer()}};
}

// A synchronisation whose requests name no certificate of the token: nothing may go.
RunClaims SynchroniseNamingNothing(FlowContext& context) {
  context.Synchronise();
  return {};
}

CertificateSubmission Submission(FlowContext& context, int requestType) {
  SubjectFields fields;
  fields.customerType = PERSONAL;
  fields.cn = L"Nguyễn Văn A";
  fields.personNumber = L"0123456";
  fields.personIdType = PERSON_ID_CCCD;
  fields.st = L"Hà Nội";
  fields.c = L"VN";
  return {.endpoint = context.service.endpoint(), .tokenSerial = context.Serial(), .requestType = requestType,
          .requestSubject = FormatRequestSubject(fields), .serviceSubject = ToServiceSubject(fields),
          .certType = L"PERSONAL", .profileId = 12, .requestId = 77, .sessionId = L"S-77",
          .phoneContract = L"0903", .emailContract = L"an@example.vn"};
}

std::function<RunClaims(FlowContext&)> Submitting(int requestType, std::function<RequestKeyChoice()> key) {
  return [requestType, key](FlowContext& context) {
    const SubmissionResult result =
        SubmitCertificateRequest(context.host, Submission(context, requestType), key(), context.kept);
    return RunClaims{.endedWithSuccess = result.outcome == SubmissionOutcome::Accepted};
  };
}

SecretText Pkcs8Of(EVP_PKEY* key) { return SecretText(Utf8ToWide(Base64EncodeStd(testpki::PrivateKeyToPkcs8Der(key)))); }

RequestKeyChoice Restore(const ossl::PKey& key) { return RequestKeyChoice::Restored(Pkcs8Of(key.get()), true); }

std::string RandomHash() {
  unsigned char hash[32];
  RAND_bytes(hash, sizeof hash);
  return Base64EncodeStd(hash, sizeof hash);
}

PreparedRenewalInputs PreparedRenewal(FlowContext& context, bool newKeyPair) {
  PreparedRenewalInputs inputs;
  inputs.endpoint = context.service.endpoint();
  inputs.tokenSerial = context.Serial();
  inputs.customerType = PERSONAL;
  inputs.values = {L"Nguyen An", L"012 345", L"an@example.vn", L"09 03", L"Q1", L"", L"", L"", L"", L"HN"};
  inputs.country = L"VN";
  inputs.personIdType = PERSON_ID_CMND;
  inputs.hashList = Utf8ToWide(RandomHash());
  inputs.oldThumbprint = context.Thumbprint(context.filled.a.certificate.get());
  inputs.oldSerial = L"0A01";
  inputs.oldContainer = Utf8ToWide(context.filled.aContainer);
  inputs.deleteOldCert = true;
  inputs.newKeyPair = newKeyPair;
  inputs.keySize = 1024;
  inputs.certType = L"PERSONAL";
  inputs.requestId = 71;
  inputs.profileId = 5;
  inputs.requestType = RENEWAL;
  inputs.sessionId = L"S-71";
  return inputs;
}

std::function<RunClaims(FlowContext&)> RenewingPrepared(bool newKeyPair, int runs) {
  return [newKeyPair, runs](FlowContext& context) {
    const PreparedRenewalInputs inputs = PreparedRenewal(context, newKeyPair);
    PreparedRenewalRun run;
    for (int i = 0; i < runs; ++i) {
      if (i > 0) context.BetweenAttempts();
      run = IssuePreparedRenewal(inputs, context.host, context.kept);
    }
    return RunClaims{.endedWithSuccess = run.end == RenewalRunEnd::Done, .replaced = {context.ADer()}};
  };
}

std::function<RunClaims(FlowContext&)> Compensating(bool newKeyPair) {
  return [newKeyPair](FlowContext& context) {
    CompensationInputs inputs;
    inputs.endpoint = context.service.endpoint();
    inputs.pin = SecretText(Utf8ToWide(context.token.userPin));
    inputs.thumbprint = context.Thumbprint(context.filled.a.certificate.get());
    inputs.oldSerial = L"0a01";
    inputs.deleteOldCert = true;
    inputs.newKeyPair = newKeyPair;
    inputs.keySize = 1024;
    inputs.requestId = 81;
    inputs.profileId = 6;
    inputs.sessionId = L"S-81";
    const CompensationRun run = IssueCompensationRenewal(inputs, context.host, context.kept);
    return RunClaims{.endedWithSuccess = run.end == RenewalRunEnd::Done, .replaced = {context.ADer()}};
  };
}

const std::vector<WorkCheck> kIssuance{kInstallsTheIssued, Shows(L"58=")};
const std::vector<WorkCheck> kRenewal{kInstallsTheIssued, kRemovesTheReplaced, Shows(L"58=")};

const Flow kFlows[] = {
    {.name = "deletion",
     .run = Deleting([](const Filled& f) { return f.a.certificate.get(); }),
     .work = {kTakesTheCertificateOff, Shows(L"811=")}},
    {.name = "deletion of a certificate without its key",
     .run = Deleting([](const Filled& f) { return f.withoutKey.get(); }),
     .work = {kTakesTheCertificateOff, Shows(L"811=")},
     .only = Filling::ByAnotherTool},
    // Z's key is claimed by an EC private key paired by CKA_ID with a public key object of Z's point and
    // by one whose own CKA_PUBLIC_KEY_INFO states it; an Ed25519 key pair shares A's CKA_ID.
    {.name = "deletion of a certificate of an EC key",
     .run = Deleting([](const Filled& f) { return f.ofEcKey.get(); }),
     .work = {kTakesTheCertificateOff, Shows(L"811=")},
     .only = Filling::ByAnotherTool},
    // Y's key stays for its RSA-PSS certificate.
    {.name = "deletion beside an RSA-PSS certificate of its key",
     .run = Deleting([](const Filled& f) { return f.besidePss.get(); }),
     .work = {kTakesTheCertificateOff, Shows(L"811=")},
     .only = Filling::ByAnotherTool},
    {.name = "revocation",
     .accepted = Revoking(Naming::ByThumbprint),
     .run = SynchroniseRevokingA,
     .work = {kTakesTheCertificateOff},
     .fromAPage = false},
    // A revocation by serial alone takes the certificates of the one service CA that has it. While the
    // service's CAs are not known (no profile sets, nothing delivered), a serial names nothing: certificate
    // A stays, also where it alone has the serial, and the rules see that nothing goes.
    {.name = "revocation by serial, the service's CAs not learned",
     .accepted = Revoking(Naming::BySerialAlone),
     .run = SynchroniseNamingNothing,
     .fromAPage = false},
    {.name = "revocation named by serial alone, service CA in the profiles",
     .accepted = WithTheServicesCaInItsProfiles(Revoking(Naming::BySerialAlone)),
     .run = SynchroniseRevokingA,
     .work = {kTakesTheCertificateOff},
     .fromAPage = false},
    // The serial of a certificate that is not on the token, which another issuer's certificate has.
    {.name = "revocation by a serial only another issuer has",
     .accepted = WithTheServicesCaInItsProfiles(Revoking(Naming::BySerialAlone, kSerialOfANamesake)),
     .run = SynchroniseNamingNothing,
     .fromAPage = false,
     .alsoOnToken = AddNamesake},
    {.name = "delivered certificate for a waiting key",
     .accepted = Delivering([](const Filled& f) { return f.waiting.key.get(); }),
     .run = SynchroniseReplacingA,
     .work = {kInstallsTheIssued, kRemovesTheReplaced},
     .fromAPage = false},
    // Named by serial alone, the replaced certificate is the one of the delivered certificate's issuer
    // with that serial: certificate A, wherever the token lists another issuer's certificate with it.
    {.name = "delivered certificate replacing one named by serial alone",
     .accepted = Delivering([](const Filled& f) { return f.waiting.key.get(); }, Naming::BySerialAlone),
     .run = SynchroniseReplacingA,
     .work = {kInstallsTheIssued, kRemovesTheReplaced},
     .fromAPage = false,
     .listedBothWays = true},
    {.name = "delivered certificate replacing by a serial only another issuer has",
     .accepted = Delivering([](const Filled& f) { return f.waiting.key.get(); }, Naming::BySerialAlone,
                            kSerialOfANamesake),
     .run = SynchroniseNamingNothing,
     .work = {kInstallsTheIssued},
     .fromAPage = false,
     .alsoOnToken = AddNamesake,
     .listedBothWays = true},
    {.name = "delivered certificate replacing by a serial two certificates of its issuer have",
     .accepted = Delivering([](const Filled& f) { return f.waiting.key.get(); }, Naming::BySerialAlone,
                            kSerialOfTwins),
     .run = SynchroniseNamingNothing,
     .work = {kInstallsTheIssued},
     .fromAPage = false,
     .alsoOnToken = AddTwins,
     .listedBothWays = true},
    {.name = "delivered renewal on the same key",
     .accepted = Delivering([](const Filled& f) { return f.a.key.get(); }),
     .run = SynchroniseReplacingA,
     .work = {kInstallsTheIssued, kRemovesTheReplaced},
     .fromAPage = false},
    {.name = "registration",
     .accepted = IssuingSendCsr,
     .run = Submitting(ISSUE, [] { return RequestKeyChoice::TokenPair(1024); }),
     .work = kIssuance},
    {.name = "registration with a software key",
     .accepted = IssuingSendCsr,
     .run = Submitting(ISSUE, [] { return RequestKeyChoice::SoftwareKey(1024); }),
     .work = kIssuance},
    {.name = "re-issue with a new key",
     .accepted = IssuingSendCsr,
     .run = Submitting(REISSUE, [] { return RequestKeyChoice::TokenPair(1024); }),
     .work = kIssuance},
    {.name = "re-issue with a restored key",
     .accepted = IssuingSendCsr,
     .run = Submitting(REISSUE, [] { return Restore(SharedKeys().restoredFirst); }),
     .work = {kInstallsTheIssued, Shows(L"58="), LastRequestFor(SharedKeys().restoredFirst.get())}},
    // The first restore's answer is lost; the service sends another backup for the next attempt.
    {.name = "re-issue restored again after a lost answer",
     .accepted = IssuingSendCsr,
     .fixed = {{ws::Operation::SendCsr, {ServiceOutcome::Dropped}}},
     .run = [](FlowContext& context) {
       const CertificateSubmission submission = Submission(context, REISSUE);
       SubmitCertificateRequest(context.host, submission, Restore(SharedKeys().restoredFirst), context.kept);
       context.BetweenAttempts();
       const SubmissionResult second =
           SubmitCertificateRequest(context.host, submission, Restore(SharedKeys().restoredSecond), context.kept);
       return RunClaims{.endedWithSuccess = second.outcome == SubmissionOutcome::Accepted};
     },
     .work = {kInstallsTheIssued, Shows(L"58="), LastRequestFor(SharedKeys().restoredSecond.get())},
     .twoAttempts = true},
    {.name = "prepared renewal on a new key", .accepted = IssuingSendCsr, .run = RenewingPrepared(true, 1), .work = kRenewal},
    {.name = "prepared renewal on the kept key",
     .accepted = IssuingSendCsr,
     .run = RenewingPrepared(false, 1),
     .work = {kInstallsTheIssued, kRemovesTheReplaced, Shows(L"58="), LastRequestFor(SharedKeys().a.get())},
     .needsContainerNames = true},
    // The first Confirm's answer is lost; the second sends the same key again.
    {.name = "prepared renewal retried after a lost answer",
     .accepted = IssuingSendCsr,
     .fixed = {{ws::Operation::SendCsr, {ServiceOutcome::Dropped}}},
     .run = RenewingPrepared(true, 2),
     .work = kRenewal,
     .twoAttempts = true},
    {.name = "compensation renewal on a new key", .accepted = IssuingSendCsr, .run = Compensating(true), .work = kRenewal},
    {.name = "compensation renewal on the same key",
     .accepted = IssuingSendCsr,
     .run = Compensating(false),
     .work = {kInstallsTheIssued, kRemovesTheReplaced, Shows(L"58="), LastRequestFor(SharedKeys().a.get())},
     .needsContainerNames = true},
    {.name = "token emptying",
     .accepted = [](FlowContext& context) -> std::map<ws::Operation, testsvc::Answer> {
       return {{ws::Operation::GetTokenInfo,
                testsvc::Answer::Accepted(
                    Queued({}, {synctest::Behavior(L"INITIALIZE", context.token.soPin, kNewUserPin)}))}};
     },
     .run = [](FlowContext& context) {
       context.Synchronise();
       return RunClaims{.emptiesToken = true};
     },
     .work = {kEmptiesTheToken},
     .fromAPage = false},
};

// --- The runner ----------------------------------------------------------------------------------

// How often one run met each kind of fault point.
struct Points {
  std::map<std::string, unsigned> calls;
  unsigned tokenCalls = 0;  // of every kind
  int moments = 0;
  std::map<ws::Operation, std::size_t> requests;
};

// The faults of one run, in classes; a class with many is shared out among several tests, each fault to
// one by a number of its own (its call's point, say), which the other classes' counts do not shift.
enum class FaultClass { None, TokenCalls, Pulls, HolderMoments, Service };

struct Piece {
  FaultClass faults;
  const char* name;
  unsigned parts = 1;  // the tests the class is shared among
};

constexpr Piece kPieces[] = {{FaultClass::None, "NoFault"},
                             {FaultClass::TokenCalls, "FailingTokenCalls", 8},
                             {FaultClass::Pulls, "TokenPulledBeforeACall", 8},
                             {FaultClass::HolderMoments, "TokenPulledOrSwappedAtTheHolder"},
                             {FaultClass::Service, "ServiceCalls", 2}};

struct Case {
  const Flow* flow;
  Filling filling;
  const Piece* piece;
  unsigned part = 0;  // of piece->parts
};

// One flow on one filling, the faults of one class or of its part: a test of its own, named after all.
class FaultMatrixTest : public testing::Test {
 public:
  explicit FaultMatrixTest(Case matrixCase) : m_case(matrixCase) {
    tokenbed::TokenBed::UseModule(environment);
    environment.Set("ServiceNamespace", synctest::kServiceNamespace);
    const auto caBundle = environment.dir() / "service-ca.pem";
    testing_support::WriteFile(caBundle, service.caCertificatePem());
    environment.Set("CaBundlePath", caBundle.string());
    testing_support::UseServiceKeys(environment, SharedKeys().client.get(), SharedKeys().serviceCertificate.get(),
                                    kClientPassword);
  }

  static testsvc::LoopbackService& SharedService() {
    static testsvc::LoopbackService shared(testsvc::LoopbackService::Options{synctest::kServiceNamespace});
    return shared;
  }

  // One run of the flow with the fault; what it left and, when counting, how often it met each point.
  holder_rules::RunFacts RunOnce(const Fault& fault, Points* counting = nullptr) {
    const Flow& flow = *m_case.flow;
    service.Reset();
    if (!m_filledBed) {
      m_filledBed = std::make_unique<tokenbed::TokenBed>();
      m_token = m_filledBed->CreateToken();
      m_filled = Fill(*m_filledBed, m_token, m_case.filling, service.ca());
      if (flow.alsoOnToken) m_filled.besides = flow.alsoOnToken(*m_filledBed, m_token, service.ca());
      // The holder's other token, out of its slot until a swap puts it in.
      if (flow.twoAttempts) m_otherToken = m_filledBed->CreateToken({.label = "KW Other Token", .inserted = false});
    }
    tokenbed::TokenBed bed;
    bed.CopyTokensOf(*m_filledBed);
    const tokenbed::Token& token = m_token;
    const Filled& filled = m_filled;

    int moments = 0;
    MatrixHost host(MatrixHost::Moments::Everywhere, [&] {
      if (++moments == fault.moment && fault.kind == Fault::Kind::Removal) bed.Remove(token.serial);
    });
    synctest::RecordingUi ui;
    ui.onEvent = [&] {
      if (++moments == fault.moment && fault.kind == Fault::Kind::Removal) bed.Remove(token.serial);
    };
    KeptRequestKey kept;
    FlowContext context{service, token, filled, host, ui, kept};
    ui.serviceCaNames = [&context] { return CaNamesOfTheServicesProfiles(context); };
    if (fault.kind == Fault::Kind::Swap) {
      // As the main window meets another token: a fresh session on it, logged in at the next prompt. The
      // first open fails on the slot of the token taken out and forgets the slots, the next looks again.
      context.betweenAttempts = [&] {
        bed.Remove(token.serial);
        bed.Insert(m_otherToken.serial);
        if (P11OpenSession() != 0) {
          EXPECT_EQ(P11OpenSession(), 0);
        }
      };
    }
    const std::map<ws::Operation, std::vector<ServiceOutcome>> plan = Plan(flow, fault);
    const std::map<ws::Operation, testsvc::Answer> accepted = flow.accepted ? flow.accepted(context) : decltype(accepted){};
    ServeThePlan(plan, accepted);

    holder_rules::RunFacts facts;
    // Every run starts from the same tokens.
    if (!m_before) m_before = holder_rules::ReadTokenObjects(bed, token, {token.userPin});
    facts.before = *m_before;
    const std::size_t logStart = testing_support::TodayLogSize();
    if (fault.listOrder != tokenbed::ListOrder::kSoftHsm) bed.ListInOrder(fault.listOrder);
    EXPECT_EQ(P11LoadModule(), 1);
    EXPECT_EQ(P11OpenSession(), 0);
    SetUserPinPrompt([pin = token.userPin] { return std::optional<std::wstring>(Utf8ToWide(pin)); });
    // The faults count the flow's own token calls only.
    if (counting != nullptr) {
      for (const char* call : kCallsToFail) {
        bed.InjectFailure({.call = call, .code = CKR_DEVICE_ERROR, .after = kCountingAfter});
      }
      bed.PullOutAfterCalls(token.serial, kCountingAfter);
    } else if (fault.kind == Fault::Kind::TokenCall) {
      bed.InjectFailure({.call = fault.call, .code = fault.code, .after = fault.after, .perform = fault.perform});
    } else if (fault.kind == Fault::Kind::PullBeforeCall) {
      bed.PullOutAfterCalls(token.serial, fault.after);
    }
    facts.claims = flow.run(context);
    const std::vector<tokenbed::InjectedFailure> pending = bed.PendingFailures();
    const std::vector<tokenbed::PendingPull> pulls = bed.PendingPulls();
    SetUserPinPrompt({});
    // Read while the module still holds SoftHSM2: reading then needs no start of its own.
    facts.after = holder_rules::ReadTokenObjects(bed, token, {token.userPin, kNewUserPin});
    if (fault.kind == Fault::Kind::Swap) {
      facts.swappedIn = holder_rules::ReadTokenObjects(bed, m_otherToken, {m_otherToken.userPin});
      facts.after.Add(facts.swappedIn);
    }
    P11Finalize();
    P11UnloadModule();

    facts.claims.shown = host.shown;
    for (const synctest::UiEvent& event : ui.events) {
      if (!event.text.empty()) facts.claims.shown.push_back(event.text);
    }
    for (const testsvc::IssuedCertificate& issued : service.certificates().issued()) {
      facts.claims.issued.push_back({issued.requestId, issued.der});
    }
    facts.log = testing_support::TodayLogTextFrom(logStart);
    if (fault.kind == Fault::Kind::TokenCall && pending.empty()) {
      facts.failedCall = fault.call;
      facts.failedCallTookEffect = fault.perform;
    }
    facts.exchanges = Exchanges(plan);

    if (counting != nullptr) {
      for (const tokenbed::InjectedFailure& failure : pending) counting->calls[failure.call] = kCountingAfter - failure.after;
      if (!pulls.empty()) counting->tokenCalls = kCountingAfter - pulls.front().after;
      counting->moments = moments;
      for (const holder_rules::ServiceExchange& exchange : facts.exchanges) ++counting->requests[exchange.operation];
    }
    return facts;
  }

  holder_rules::RunFacts ExpectRulesHold(const Fault& fault, Points* counting = nullptr) {
    const holder_rules::RunFacts facts = RunOnce(fault, counting);
    std::vector<std::string> broken = holder_rules::BrokenRules(facts);
    // A page whose work a failed token call or a token pulled out stopped says so to the holder.
    const std::vector<std::string> undone = Undone(facts);
    const bool tokenFault = !facts.failedCall.empty() || fault.kind == Fault::Kind::PullBeforeCall;
    if (tokenFault && m_case.flow->fromAPage && !undone.empty() && facts.claims.shown.empty()) {
      broken.push_back("rule 4: the page stopped before it could " + undone.front() + " and told the holder nothing");
    }
    for (const std::string& text : broken) ADD_FAILURE() << Row(fault) << ": " << text;
    return facts;
  }

  // With nothing failing (noFault: the run's fault of kind None) the flow does its work (or, where it
  // keeps a key by its container name, stops at once on a token another tool filled).
  void ExpectTheWorkDone(const holder_rules::RunFacts& facts, const Fault& noFault = {}) {
    if (m_case.flow->needsContainerNames && m_case.filling == Filling::ByAnotherTool) {
      EXPECT_NE(std::find(facts.claims.shown.begin(), facts.claims.shown.end(), LangText(L"184=")),
                facts.claims.shown.end())
          << Row(noFault) << ": no \"184=\"";
      EXPECT_TRUE(std::none_of(facts.exchanges.begin(), facts.exchanges.end(),
                               [](const auto& e) { return e.operation == ws::Operation::SendCsr; }))
          << Row(noFault) << ": a request was sent";
      return;
    }
    for (const std::string& what : Undone(facts)) ADD_FAILURE() << Row(noFault) << ": the flow did not " << what;
  }

  // After a swap the next attempt asks for a key on the token put in: a key kept for the first attempt's
  // request stays where it is, on the token taken out.
  void ExpectTheNextAttemptOnTheTokenPutIn(const holder_rules::RunFacts& facts) {
    const Fault swap{.kind = Fault::Kind::Swap};
    const auto sent = std::find_if(facts.exchanges.rbegin(), facts.exchanges.rend(),
                                   [](const auto& e) { return e.operation == ws::Operation::SendCsr; });
    ASSERT_NE(sent, facts.exchanges.rend()) << Row(swap) << ": no request was sent";
    EXPECT_TRUE(facts.swappedIn.HoldsKey(CKO_PRIVATE_KEY, holder_rules::RequestedKeyValue(sent->request)))
        << Row(swap) << ": the attempt after the swap asked for a key that is not on the token put in";
  }

  std::vector<std::string> Undone(const holder_rules::RunFacts& facts) const {
    std::vector<std::string> undone;
    for (const WorkCheck& check : m_case.flow->work) {
      if (!check.done(facts)) undone.push_back(check.what);
    }
    return undone;
  }

  std::string Row(const Fault& fault) const {
    return std::string(m_case.flow->name) + ", " + FillingName(m_case.filling) + ", " + fault.Describe();
  }

  static const char* FillingName(Filling filling) {
    return filling == Filling::ByTheProgram ? "token filled by the program" : "token filled by another tool";
  }

  // Every test starts with the run without a fault, which counts the fault points; the rules and the
  // work are checked on it once.
  void TestBody() override {
    Points points;
    if (m_case.piece->faults == FaultClass::None) {
      std::vector<Fault> noFaults{Fault{}};
      if (m_case.flow->listedBothWays) {
        noFaults = {{.listOrder = tokenbed::ListOrder::kByIdAscending}, {.listOrder = tokenbed::ListOrder::kByIdDescending}};
      }
      for (const Fault& noFault : noFaults) ExpectTheWorkDone(ExpectRulesHold(noFault, &points), noFault);
      return;
    }
    RunOnce(Fault{}, &points);
    const auto ours = [&](std::size_t number) { return number % m_case.piece->parts == m_case.part; };
    switch (m_case.piece->faults) {
      case FaultClass::None:
        break;
      case FaultClass::TokenCalls:
        for (std::size_t callIndex = 0; callIndex < std::size(kCallsToFail); ++callIndex) {
          const char* call = kCallsToFail[callIndex];
          const unsigned made = points.calls[call];
          for (unsigned after = 0; after < made; ++after) {
            if (!ours(callIndex + after)) continue;
            for (const Fault& fault : FaultsOfCall(call, after, made)) ExpectRulesHold(fault);
          }
        }
        break;
      case FaultClass::Pulls:
        for (unsigned after = 0; after < points.tokenCalls; ++after) {
          if (ours(after)) ExpectRulesHold({.kind = Fault::Kind::PullBeforeCall, .after = after});
        }
        break;
      case FaultClass::HolderMoments:
        for (int moment = 1; moment <= points.moments; ++moment) {
          ExpectRulesHold({.kind = Fault::Kind::Removal, .moment = moment});
        }
        if (m_case.flow->twoAttempts) ExpectTheNextAttemptOnTheTokenPutIn(ExpectRulesHold({.kind = Fault::Kind::Swap}));
        break;
      case FaultClass::Service:
        for (const auto& [operation, count] : points.requests) {
          for (std::size_t index = 0; index < count; ++index) {
            if (!ours(static_cast<std::size_t>(operation) + index)) continue;
            for (const ServiceOutcome outcome : kOtherOutcomes) {
              ExpectRulesHold({.kind = Fault::Kind::Service, .operation = operation, .index = index, .outcome = outcome});
            }
          }
        }
        break;
    }
  }

  testing_support::TestEnvironment environment;
  // The runs make their key pairs from a few made once: each run works on a fresh copy of one token.
  testing_support::ScopedEnv keyPool{"KW_TOKEN_KEY_POOL", (environment.dir() / "key-pool").string()};
  testsvc::LoopbackService& service = SharedService();

 private:
  const Case m_case;
  // The token as filled for the test, copied for each run.
  std::unique_ptr<tokenbed::TokenBed> m_filledBed;
  tokenbed::Token m_token;
  tokenbed::Token m_otherToken;
  Filled m_filled;
  std::optional<holder_rules::TokenObjects> m_before;

  // The outcome of every call the flow or the fault fixes, by operation and index.
  static std::map<ws::Operation, std::vector<ServiceOutcome>> Plan(const Flow& flow, const Fault& fault) {
    std::map<ws::Operation, std::vector<ServiceOutcome>> plan = flow.fixed;
    if (fault.kind == Fault::Kind::Service) {
      std::vector<ServiceOutcome>& outcomes = plan[fault.operation];
      if (outcomes.size() <= fault.index) outcomes.resize(fault.index + 1, ServiceOutcome::Accepted);
      outcomes[fault.index] = fault.outcome;
    }
    return plan;
  }

  void ServeThePlan(const std::map<ws::Operation, std::vector<ServiceOutcome>>& plan,
                    const std::map<ws::Operation, testsvc::Answer>& accepted) {
    for (const auto& [operation, answer] : accepted) service.SetDefault(operation, answer);
    for (const auto& [operation, outcomes] : plan) {
      for (const ServiceOutcome outcome : outcomes) {
        switch (outcome) {
          case ServiceOutcome::Accepted: {
            const auto answer = accepted.find(operation);
            service.Enqueue(operation, answer != accepted.end() ? answer->second : testsvc::Answer::Accepted());
            break;
          }
          case ServiceOutcome::Refused:
            service.Enqueue(operation, testsvc::Answer::Refused(1, L"Refused by the matrix"));
            break;
          case ServiceOutcome::Dropped:
            service.Enqueue(operation, testsvc::Answer::Drop());
            break;
          case ServiceOutcome::WithoutReturn:
            service.Enqueue(operation, testsvc::Answer::WithoutReturn());
            break;
        }
      }
    }
  }

  // Every request the service received, with the outcome the plan gave it.
  std::vector<holder_rules::ServiceExchange> Exchanges(const std::map<ws::Operation, std::vector<ServiceOutcome>>& plan) const {
    std::vector<holder_rules::ServiceExchange> exchanges;
    for (const ws::Operation operation : kOperations) {
      const auto planned = plan.find(operation);
      std::size_t index = 0;
      for (const testsvc::RecordedRequest& request : service.requests(operation)) {
        if (!request.fields) continue;
        ServiceOutcome outcome = ServiceOutcome::Accepted;
        if (planned != plan.end() && index < planned->second.size()) outcome = planned->second[index];
        exchanges.push_back({operation, *request.fields, outcome});
        ++index;
      }
    }
    return exchanges;
  }
};

// "FaultMatrix.<Flow>_<Filling>_<Faults>[_<part>of<parts>]": the flow's name in camel case, the filling,
// then the class of faults and the part of it.
std::string TestName(const Case& matrixCase) {
  std::string name;
  bool upper = true;
  for (const char c : std::string(matrixCase.flow->name)) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  name += matrixCase.filling == Filling::ByTheProgram ? "_ByTheProgram" : "_ByAnotherTool";
  name += std::string("_") + matrixCase.piece->name;
  if (matrixCase.piece->parts > 1) {
    name += "_" + std::to_string(matrixCase.part + 1) + "of" + std::to_string(matrixCase.piece->parts);
  }
  return name;
}

const bool kRegistered = [] {
  for (const Flow& flow : kFlows) {
    for (const Filling filling : {Filling::ByTheProgram, Filling::ByAnotherTool}) {
      if (flow.only && *flow.only != filling) continue;
      for (const Piece& piece : kPieces) {
        for (unsigned part = 0; part < piece.parts; ++part) {
          const Case matrixCase{&flow, filling, &piece, part};
          testing::RegisterTest("FaultMatrix", TestName(matrixCase).c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                [matrixCase]() -> testing::Test* { return new FaultMatrixTest(matrixCase); });
        }
      }
    }
  }
  return true;
}();

}  // namespace
