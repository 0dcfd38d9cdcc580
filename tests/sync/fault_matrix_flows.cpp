#include "tests/sync/fault_matrix_flows.h"

#include <algorithm>

#include <openssl/rand.h>

#include "core/base64.h"
#include "core/lang_text.h"
#include "core/service_enums.h"
#include "flows/certificate_deletion.h"
#include "flows/certificate_submission.h"
#include "flows/issuers_meant.h"
#include "flows/renewal_issuance.h"
#include "flows/subject_text.h"
#include "token/cert_names.h"
#include "token/p11_pin.h"
#include "testbed/service/certificate_desk.h"

namespace faultmatrix {
namespace {

using holder_rules::RunClaims;
using holder_rules::ServiceOutcome;

// A hash the service asks the holder's certificates to sign, and a thumbprint no certificate has.
constexpr char kHashToSign[] = "q83vEjRWeJASNFZ4kBI0VniQEjRWeJASNFZ4kBI0Vng=";
constexpr wchar_t kStaleThumbprint[] = L"00112233445566778899AABBCCDDEEFF00112233";

bool AllGone(const std::vector<std::string>& certificates, const holder_rules::TokenObjects& token) {
  return std::none_of(certificates.begin(), certificates.end(), [&](const auto& der) { return token.HoldsCertificate(der); });
}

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

// The last request of the operation carries a signature of kHashToSign made with certificate A's key
// ("KW Holder A"), never another's.
WorkCheck SignsTheHashWithA(ws::Operation operation) {
  return {"sign the hash with the certificate the service named", [operation](const holder_rules::RunFacts& f) {
            const auto sent = std::find_if(f.exchanges.rbegin(), f.exchanges.rend(),
                                           [operation](const auto& e) { return e.operation == operation; });
            const auto a = std::find_if(f.before.certificates.begin(), f.before.certificates.end(),
                                        [](const auto& c) { return c.name == "KW Holder A"; });
            if (sent == f.exchanges.rend() || a == f.before.certificates.end()) return false;
            const std::vector<ws::CertificateRequest>& records = sent->request.certificateRequests;
            return !records.empty() && records.front().signature &&
                   testsvc::VerifyHashSignature(a->der, kHashToSign, *records.front().signature);
          }};
}

// The last request of the operation carries no signature: nothing the service named signed.
WorkCheck SignsNothing(ws::Operation operation) {
  return {"sign nothing", [operation](const holder_rules::RunFacts& f) {
            const auto sent = std::find_if(f.exchanges.rbegin(), f.exchanges.rend(),
                                           [operation](const auto& e) { return e.operation == operation; });
            return sent != f.exchanges.rend() && !sent->request.certificateRequests.empty() &&
                   !sent->request.certificateRequests.front().signature;
          }};
}

// No request for a certificate reached the service: no key was used for one.
WorkCheck SendsNoRequest() {
  return {"send no request", [](const holder_rules::RunFacts& f) {
            return std::none_of(f.exchanges.begin(), f.exchanges.end(),
                                [](const auto& e) { return e.operation == ws::Operation::SendCsr; });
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
// issuer's certificate on the token shares), or by its serial number beside a thumbprint that no
// certificate has.
enum class Naming { ByThumbprint, BySerialAlone, ByAStaleThumbprint };
constexpr wchar_t kSerialOfA[] = L"0A01";
using Answers = std::map<ws::Operation, testsvc::Answer>;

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

// The synchronisation brings the revocation of certificate A (or of the serial given): by A's thumbprint,
// by the serial alone, or by the serial and a thumbprint no certificate has.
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
    if (naming == Naming::ByAStaleThumbprint) revoked.thumbprint = kStaleThumbprint;
    return {{ws::Operation::GetTokenInfo,
             testsvc::Answer::Accepted(
                 Queued({revoked}, {synctest::Behavior(L"DELETE_REVOKED_CERT", context.token.soPin, kNewUserPin)}))}};
  };
}

// The synchronisation delivers a certificate for the waiting key that replaces none, and names the
// signer of its documents by A's serial alone: A signs, as a certificate of the delivered one's issuer.
Answers DeliveringSignedByASerial(FlowContext& context) {
  ws::CertificateRequest delivered = Delivery(context, context.filled.waiting.key.get(), Naming::BySerialAlone, L"");
  delivered.oldSerialNumber.reset();
  delivered.deleteOldCertficate = false;
  delivered.certHashToSign.reset();
  delivered.certSnToSign = kSerialOfA;
  delivered.hashList = Utf8ToWide(kHashToSign);
  delivered.hashListAgreement.reset();
  return {{ws::Operation::GetTokenInfo, testsvc::Answer::Accepted(Queued({delivered}))}};
}

// The synchronisation brings the revocation of the serial given, and delivers a certificate for the
// waiting key that replaces none: the service's CA is known by its exact name then.
std::function<Answers(FlowContext&)> RevokingBesideADelivery(const wchar_t* serial) {
  return [serial](FlowContext& context) {
    Answers answers = Revoking(Naming::BySerialAlone, serial)(context);
    ws::TokenWsResponse queued = *answers[ws::Operation::GetTokenInfo].response;
    ws::CertificateRequest delivered = Delivery(context, context.filled.waiting.key.get(), Naming::BySerialAlone, L"");
    delivered.type = L"ISSUE";
    delivered.oldSerialNumber.reset();
    delivered.deleteOldCertficate = false;
    queued.certificateRequests.push_back(delivered);
    answers[ws::Operation::GetTokenInfo] = testsvc::Answer::Accepted(queued);
    return answers;
  };
}

// The synchronisation brings a prepared renewal of the serial given, without the old certificate's
// thumbprint, on a new key (so that its page needs no key of the token): the page opens for the
// certificate the synchronisation names, and its renewal signs the prepared hash with it.
std::function<Answers(FlowContext&)> PreparingARenewalOf(const wchar_t* serial) {
  return [serial](FlowContext&) -> Answers {
    ws::CertificateRequest renewal;
    renewal.type = L"RENEWAL";
    renewal.requestId = 72;
    renewal.sessionId = L"S-72";
    renewal.certType = L"PERSONAL";
    renewal.subjectDn = L"CN=Nguyen An, ST=HN, C=VN";
    renewal.oldSerialNumber = serial;
    renewal.certificationProfileId = 5;
    renewal.keysize = 1024;
    renewal.generateNewKeyPair = true;
    renewal.deleteOldCertficate = true;
    renewal.hashList = Utf8ToWide(kHashToSign);
    return {{ws::Operation::GetTokenInfo, testsvc::Answer::Accepted(Queued({renewal}))},
            {ws::Operation::SendCsr, Issuing()}};
  };
}

// The synchronisation brings a compensation of the serial given, by a thumbprint no certificate has.
std::function<Answers(FlowContext&)> CompensatingByAStaleThumbprintOf(const wchar_t* serial) {
  return [serial](FlowContext&) -> Answers {
    ws::CertificateRequest compensation;
    compensation.type = L"COMPENSATION";
    compensation.requestId = 83;
    compensation.sessionId = L"S-83";
    compensation.oldSerialNumber = serial;
    compensation.thumbprint = kStaleThumbprint;
    compensation.certificationProfileId = 6;
    compensation.keysize = 1024;
    compensation.generateNewKeyPair = true;
    compensation.deleteOldCertficate = true;
    return {{ws::Operation::GetTokenInfo, testsvc::Answer::Accepted(Queued({compensation}))},
            {ws::Operation::SendCsr, Issuing()}};
  };
}

// The same answers, with the service's own records as given; its profile sets name the service's CA by
// its common name, which names no issuer.
std::function<Answers(FlowContext&)> WithTheServicesRecords(std::function<Answers(FlowContext&)> accepted,
                                                            std::function<ws::TokenWsResponse(FlowContext&)> records) {
  return [accepted, records](FlowContext& context) {
    Answers answers = accepted(context);
    answers[ws::Operation::GetCertificateTypes] = testsvc::Answer::Accepted(records(context));
    ws::TokenWsResponse profiles;
    profiles.certificationProfilesAndCAs.emplace();
    profiles.certificationProfilesAndCAs->certificationProfiles.emplace_back().caName = kServicesCaName;
    answers[ws::Operation::GetCertificationProfilesAndCAs] = testsvc::Answer::Accepted(profiles);
    return answers;
  };
}

// The records list certificate A, which the service's CA issued.
std::function<Answers(FlowContext&)> WithTheServicesRecordOfA(std::function<Answers(FlowContext&)> accepted) {
  return WithTheServicesRecords(std::move(accepted), [](FlowContext& context) {
    return testsvc::CertificateRecords({context.filled.a.certificate.get()});
  });
}

// The records list no certificate of the token: one has an empty thumbprint, one the first half of the
// thumbprint of the certificate the flow put on the token.
std::function<Answers(FlowContext&)> WithServiceRecordsByPartialThumbprints(
    std::function<Answers(FlowContext&)> accepted) {
  return WithTheServicesRecords(std::move(accepted), [](FlowContext& context) {
    ws::TokenWsResponse records;
    records.certificateInfos.emplace_back().thumbprint = L"";
    const std::wstring thumbprint = Utf8ToWide(GetCertThumbprint(context.filled.besides.front()));
    records.certificateInfos.emplace_back().thumbprint = thumbprint.substr(0, thumbprint.size() / 2);
    return records;
  });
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

// The same, with the renewal page that the synchronisation opens carried out as the holder confirms it.
RunClaims SynchroniseRenewingOnThePageNamingNothing(FlowContext& context) {
  context.Synchronise();
  bool done = false;
  for (const PreparedRenewal& values : context.ui.renewals) {
    PreparedRenewalInputs inputs;
    inputs.endpoint = values.endpoint;
    inputs.tokenSerial = context.Serial();
    inputs.customerType = PERSONAL;
    inputs.values = {L"Nguyen An", L"012 345", L"", L"", L"", L"", L"", L"", L"", L"HN"};
    inputs.country = L"VN";
    inputs.hashList = values.hashList;
    inputs.oldThumbprint = values.thumbprintOldCert.value_or(std::wstring());
    inputs.oldSerial = values.oldSerialNumber;
    inputs.serviceCas = values.serviceCas;
    inputs.deleteOldCert = values.deleteOldCert;
    inputs.newKeyPair = values.generateNewKeyPair;
    inputs.keySize = values.keySize;
    inputs.certType = values.customerType;
    inputs.requestId = values.requestId;
    inputs.profileId = values.profileId;
    inputs.requestType = values.requestType;
    inputs.sessionId = values.sessionId;
    done |= IssuePreparedRenewal(inputs, context.host, context.kept).end == RenewalRunEnd::Done;
  }
  return {.endedWithSuccess = done};
}

// The same, with the compensation prompt that the synchronisation opens confirmed with the holder's PIN.
RunClaims SynchroniseCompensatingOnThePromptNamingNothing(FlowContext& context) {
  context.Synchronise();
  bool done = false;
  for (const CompensationRenewal& values : context.ui.compensations) {
    CompensationInputs inputs;
    inputs.endpoint = values.endpoint;
    inputs.pin = SecretText(Utf8ToWide(context.token.userPin));
    inputs.thumbprint = values.thumbprint;
    inputs.oldSerial = values.oldSerialNumber;
    inputs.serviceCas = values.serviceCas;
    inputs.deleteOldCert = values.deleteOldCert;
    inputs.newKeyPair = values.generateNewKeyPair;
    inputs.keySize = values.keySize;
    inputs.requestId = values.requestId;
    inputs.profileId = values.profileId;
    inputs.sessionId = values.sessionId;
    done |= IssueCompensationRenewal(inputs, context.host, context.kept).end == RenewalRunEnd::Done;
  }
  return {.endedWithSuccess = done};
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
  return synctest::QueuedRenewal(context.service.endpoint(), context.Serial(), L"Nguyen An", Utf8ToWide(RandomHash()),
                                 context.Thumbprint(context.filled.a.certificate.get()),
                                 Utf8ToWide(context.filled.aContainer), newKeyPair);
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

// A prepared renewal on a new key run with A's serial, the service's CA known, while the old thumbprint
// the service sent is on no certificate (the synchronisation opens no page for it; a run handed it anyway
// names nothing): the certificate it names is gone, so nothing signs the prepared hash and nothing is
// replaced.
RunClaims RenewingPreparedByAStaleThumbprint(FlowContext& context) {
  PreparedRenewalInputs inputs = PreparedRenewal(context, true);
  inputs.hashList = Utf8ToWide(kHashToSign);
  inputs.oldThumbprint = kStaleThumbprint;
  inputs.serviceCas = IssuersMeant::IssuerOf(context.filled.a.certificate.get());
  const PreparedRenewalRun run = IssuePreparedRenewal(inputs, context.host, context.kept);
  return RunClaims{.endedWithSuccess = run.end == RenewalRunEnd::Done};
}

// A compensation named by A's serial alone while the service's CAs are not known: it names nothing.
RunClaims CompensatingBySerialWithoutTheServicesCas(FlowContext& context) {
  CompensationInputs inputs;
  inputs.endpoint = context.service.endpoint();
  inputs.pin = SecretText(Utf8ToWide(context.token.userPin));
  inputs.oldSerial = kSerialOfA;
  inputs.deleteOldCert = true;
  inputs.keySize = 1024;
  inputs.requestId = 82;
  inputs.profileId = 6;
  inputs.sessionId = L"S-82";
  const CompensationRun run = IssueCompensationRenewal(inputs, context.host, context.kept);
  return RunClaims{.endedWithSuccess = run.end == RenewalRunEnd::Done};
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

// Made on first use, not while the program's globals are made: the test's registration reads it then.
std::vector<Flow> MakeFlows() {
  const WorkCheck kTakesTheCertificateOff{"take the certificate off the token", [](const holder_rules::RunFacts& f) {
                                            return AllGone(f.claims.taken, f.after);
                                          }};
  const WorkCheck kRemovesTheReplaced{"remove the replaced certificate", [](const holder_rules::RunFacts& f) {
                                        return AllGone(f.claims.replaced, f.after);
                                      }};
  const WorkCheck kInstallsTheIssued{"install the issued certificate", [](const holder_rules::RunFacts& f) {
                                       return !f.claims.issued.empty() &&
                                              std::all_of(f.claims.issued.begin(), f.claims.issued.end(),
                                                          [&](const auto& c) {
                                                            return f.after.HoldsCertificate(c.der);
                                                          });
                                     }};
  const WorkCheck kEmptiesTheToken{"empty the token", [](const holder_rules::RunFacts& f) {
                                     return f.after.certificates.empty() && f.after.keys.empty();
                                   }};
  const std::vector<WorkCheck> kIssuance{kInstallsTheIssued, Shows(L"58=")};
  const std::vector<WorkCheck> kRenewal{kInstallsTheIssued, kRemovesTheReplaced, Shows(L"58=")};

  return {
      {.name = "deletion",
       .run = Deleting([](const Filled& f) { return f.a.certificate.get(); }),
       .work = {kTakesTheCertificateOff, Shows(L"811=")}},
      // A key is its modulus and its exponent: a public key object of A's modulus with another exponent
      // is not A's, and stays.
      {.name = "deletion beside a key of the same modulus and another exponent",
       .run = Deleting([](const Filled& f) { return f.a.certificate.get(); }),
       .work = {kTakesTheCertificateOff, Shows(L"811=")},
       .only = Filling::ByTheProgram,
       .alsoOnToken = AddPublicKeyOfAsModulusWithAnotherExponent},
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
      // service's CAs are not known (its records list nothing of the token, nothing delivered), a serial
      // names nothing: certificate A stays, also where it alone has the serial, and the rules see that
      // nothing goes.
      {.name = "revocation by serial, service CAs not learned",
       .accepted = Revoking(Naming::BySerialAlone),
       .run = SynchroniseNamingNothing,
       .fromAPage = false},
      {.name = "revocation named by serial alone, A in the service's records",
       .accepted = WithTheServicesRecordOfA(Revoking(Naming::BySerialAlone)),
       .run = SynchroniseRevokingA,
       .work = {kTakesTheCertificateOff},
       .fromAPage = false},
      // The serial of a certificate that is not on the token, which another issuer's certificate has.
      {.name = "revocation by a serial only another issuer has",
       .accepted = WithTheServicesRecordOfA(Revoking(Naming::BySerialAlone, kSerialOnlyAnotherIssuerHas)),
       .run = SynchroniseNamingNothing,
       .fromAPage = false,
       .alsoOnToken = AddOtherIssuersCertificate},
      // A CA of another authority took the service CA's common name: its certificate is not the service's,
      // whatever the profile sets call the service's CA, beside the exact issuer name that the service's
      // records or a delivered certificate show.
      {.name = "revocation by a serial of a namesake CA",
       .accepted = WithTheServicesRecordOfA(Revoking(Naming::BySerialAlone, kSerialOfTheNamesakeCas)),
       .run = SynchroniseNamingNothing,
       .fromAPage = false,
       .alsoOnToken = AddNamesakeCasCertificate,
       .namesNothing = true},
      {.name = "revocation by a serial of a namesake CA beside a delivered certificate",
       .accepted = WithTheServicesRecordOfA(RevokingBesideADelivery(kSerialOfTheNamesakeCas)),
       .run = SynchroniseNamingNothing,
       .work = {kInstallsTheIssued},
       .fromAPage = false,
       .alsoOnToken = AddNamesakeCasCertificate},
      // The namesake CA's certificate alone on the token, and the service's records list none of the
      // token's certificates, though by thumbprints that name it in part: the service's CAs are not
      // known, and the serial names nothing.
      {.name = "revocation by a serial of a namesake CA alone, records by partial thumbprints",
       .accepted = WithServiceRecordsByPartialThumbprints(Revoking(Naming::BySerialAlone, kSerialOfTheNamesakeCas)),
       .run = SynchroniseNamingNothing,
       .fromAPage = false,
       .only = Filling::Empty,
       .alsoOnToken = AddNamesakeCasCertificate,
       .namesNothing = true},
      // A thumbprint is the certificate's exact name: one that no certificate has names none, also beside
      // a certificate that a renewal keeping the serial left with the serial sent beside it. Naming
      // nothing, this row and the compensation's below run without a fault and under the service's
      // faults only: their one token work is the reading of the token's certificates that every flow
      // beside them starts with, and meets every token fault in.
      {.name = "revocation by a stale thumbprint beside a certificate that kept the serial",
       .accepted = WithTheServicesRecordOfA(Revoking(Naming::ByAStaleThumbprint, kSerialKeptByARenewal)),
       .run = SynchroniseNamingNothing,
       .fromAPage = false,
       .alsoOnToken = AddCertificateThatKeptTheSerial,
       .namesNothing = true},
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
                              kSerialOnlyAnotherIssuerHas),
       .run = SynchroniseNamingNothing,
       .work = {kInstallsTheIssued},
       .fromAPage = false,
       .alsoOnToken = AddOtherIssuersCertificate,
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
      // The renewal's certificate states A's key as RSA-PSS: it is A's key all the same, and the
      // certificate goes onto the token beside it.
      {.name = "delivered RSA-PSS renewal on the same key",
       .accepted = Delivering([](const Filled&) { return SharedKeys().aAsPss.get(); }),
       .run = SynchroniseReplacingA,
       .work = {kInstallsTheIssued, kRemovesTheReplaced},
       .fromAPage = false},
      // The delivered certificate's documents name their signer by A's serial alone, which another
      // issuer's certificate shares on a token another tool filled: A signs, wherever the token lists it.
      {.name = "delivered certificate whose signer a serial names",
       .accepted = DeliveringSignedByASerial,
       .run = SynchroniseNamingNothing,
       .work = {kInstallsTheIssued, SignsTheHashWithA(ws::Operation::SetStatusInfo)},
       .fromAPage = false,
       .listedBothWays = true},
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
      // The old thumbprint is on no certificate: a run given A's serial beside it signs nothing with the
      // prepared hash and A stays, wherever the token lists another issuer's certificate with its serial.
      {.name = "prepared renewal whose old thumbprint is stale",
       .accepted = IssuingSendCsr,
       .run = RenewingPreparedByAStaleThumbprint,
       .work = {kInstallsTheIssued, Shows(L"58="), SignsNothing(ws::Operation::SendCsr)},
       .listedBothWays = true},
      // A renewal named by serial alone while the service's CAs are not learned, or by the serial of the
      // namesake CA's certificate: no page opens, no key is used, no hash signed, nothing replaced.
      {.name = "prepared renewal by serial, service CAs not learned",
       .accepted = PreparingARenewalOf(kSerialOfA),
       .run = SynchroniseRenewingOnThePageNamingNothing,
       .work = {SendsNoRequest()},
       .fromAPage = false,
       .namesNothing = true},
      {.name = "prepared renewal by a serial of a namesake CA",
       .accepted = WithTheServicesRecordOfA(PreparingARenewalOf(kSerialOfTheNamesakeCas)),
       .run = SynchroniseRenewingOnThePageNamingNothing,
       .work = {SendsNoRequest()},
       .fromAPage = false,
       .alsoOnToken = AddNamesakeCasCertificate,
       .namesNothing = true},
      {.name = "prepared renewal by a serial of a namesake CA alone, records by partial thumbprints",
       .accepted = WithServiceRecordsByPartialThumbprints(PreparingARenewalOf(kSerialOfTheNamesakeCas)),
       .run = SynchroniseRenewingOnThePageNamingNothing,
       .work = {SendsNoRequest()},
       .fromAPage = false,
       .only = Filling::Empty,
       .alsoOnToken = AddNamesakeCasCertificate,
       .namesNothing = true},
      {.name = "compensation renewal on a new key", .accepted = IssuingSendCsr, .run = Compensating(true), .work = kRenewal},
      {.name = "compensation renewal on the same key",
       .accepted = IssuingSendCsr,
       .run = Compensating(false),
       .work = {kInstallsTheIssued, kRemovesTheReplaced, Shows(L"58="), LastRequestFor(SharedKeys().a.get())},
       .needsContainerNames = true},
      {.name = "compensation by a stale thumbprint beside a certificate that kept the serial",
       .accepted = WithTheServicesRecordOfA(CompensatingByAStaleThumbprintOf(kSerialKeptByARenewal)),
       .run = SynchroniseCompensatingOnThePromptNamingNothing,
       .work = {SendsNoRequest()},
       .fromAPage = false,
       .alsoOnToken = AddCertificateThatKeptTheSerial,
       .namesNothing = true},
      {.name = "compensation by serial, service CAs not learned",
       .accepted = IssuingSendCsr,
       .run = CompensatingBySerialWithoutTheServicesCas,
       .work = {SendsNoRequest()},
       .namesNothing = true},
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
}

}  // namespace

std::span<const Flow> MatrixFlows() {
  static const std::vector<Flow> flows = MakeFlows();
  return flows;
}

}  // namespace faultmatrix
