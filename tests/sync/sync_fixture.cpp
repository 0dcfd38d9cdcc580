/*
 * Sets up synchronisation tests: a loopback service shared by the whole process, an environment
 * that names its namespace and a written bundle of its CA, and a bed token with its session open
 * whose user PIN prompt answers the token's PIN. A test queues a getTokenInfo answer through
 * Synchronise, which runs RunTokenSync with the recording window. It then reads back what the
 * service received and which certificates and keys the bed still holds. Free helpers build
 * behaviours with enciphered PINs, uppercase SHA-1 thumbprints, a queued renewal and the rows of
 * signature failures.
 */
#include "tests/sync/sync_fixture.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "app/sync/token_sync.h"
#include "flows/token_certificates.h"
#include "platform/text_convert.h"
#include "testbed/service/certificate_desk.h"
#include "testbed/service/pin_transport.h"
#include "tests/support/profile_sets.h"
#include "token/p11_session.h"
#include "token/user_pin_prompt.h"

namespace synctest {

// The function-local static is built on the first call and shared by every fixture after that, so
// the constructor's Reset is what keeps one test's queued answers and recorded requests from
// reaching the next.
testsvc::LoopbackService& SyncTest::SharedService() {
  static testsvc::LoopbackService shared(testsvc::LoopbackService::Options{kServiceNamespace});
  return shared;
}

// The service is reset before anything else, and the run later finds its namespace and the path of
// the written CA bundle through these two environment entries.
SyncTest::SyncTest() {
  service.Reset();
  environment.Set("ServiceNamespace", kServiceNamespace);
  const auto caBundle = environment.dir() / "service-ca.pem";
  testing_support::WriteFile(caBundle, service.caCertificatePem());
  environment.Set("CaBundlePath", caBundle.string());
}

// A nonzero count fails the test that just ran, even when all of its own expectations passed.
SyncTest::~SyncTest() { EXPECT_EQ(ui.callsUnderTokenLock, 0) << "a window call was made under the token lock"; }

// The lambda captures a copy of the PIN at this moment, so a test that later sets token.userPin to
// a new PIN for its own reads does not change what the prompt answers.
void SyncTest::StartToken(const tokenbed::TokenSpec& wanted) {
  token = bed.CreateToken(wanted);
  LoadAndOpenSession();
  SetUserPinPrompt([pin = token.userPin] { return std::optional<std::wstring>(Utf8ToWide(pin)); });
}

// The session is finalised and the module unloaded before the old token leaves its slot, and
// StartToken loads the module again so that the new token is seen.
void SyncTest::StartFreshToken() {
  P11Finalize();
  P11UnloadModule();
  bed.Remove(token.serial);
  StartToken();
}

// A null issuer falls back to the service's own CA, so callers name an issuer only for
// certificates of other authorities.
tokenbed::KeyPairOnToken SyncTest::AddCertifiedKeyPair(const std::string& containerName, const std::string& serialHex,
                                                       const testpki::NameEntries& subject,
                                                       const testpki::TestCa* issuer) {
  return bed.AddKeyPair(token, {.subject = subject, .certificateSerialHex = serialHex, .containerName = containerName,
                                .issuer = issuer != nullptr ? issuer : &service.ca()});
}

// This becomes the default answer, so every later getCertificateTypes in the test receives the
// same records until another call replaces them.
void SyncTest::ServiceRecordsList(std::initializer_list<const X509*> certificates) {
  service.SetDefault(ws::Operation::GetCertificateTypes,
                     testsvc::Answer::Accepted(testsvc::CertificateRecords(certificates)));
}

void SyncTest::ProfilesNameTheServicesCa() {
  service.SetDefault(ws::Operation::GetCertificationProfilesAndCAs,
                     testsvc::Answer::Accepted(ProfilesNaming(kServiceCaName)));
}

// The certificate list is read from the token at each call, so it reflects what earlier runs added
// or removed.
TokenSyncInputs SyncTest::Inputs() const {
  return TokenSyncInputs{Utf8ToWide(token.serial), service.endpoint(), ReadTokenCertificateList()};
}

// The answer is queued before the run starts so that the run's getTokenInfo call takes it.
int SyncTest::Synchronise(const ws::TokenWsResponse& answer) {
  service.Enqueue(ws::Operation::GetTokenInfo, testsvc::Answer::Accepted(answer));
  return Synchronise();
}

// The recording window is passed for both of RunTokenSync's window parameters.
int SyncTest::Synchronise() { return RunTokenSync(Inputs(), ui, ui); }

// Requests whose fields did not decode are skipped, so the result can be shorter than the
// service's own recorded list.
std::vector<ws::TokenWsRequest> SyncTest::Received(ws::Operation operation) const {
  std::vector<ws::TokenWsRequest> received;
  for (const testsvc::RecordedRequest& request : service.requests(operation)) {
    if (request.fields) received.push_back(*request.fields);
  }
  return received;
}

std::vector<std::string> SyncTest::CertificatesOnToken() const {
  std::vector<std::string> certificates;
  for (const tokenbed::ObjectView& object : bed.Objects(token)) {
    if (object.objectClass == CKO_CERTIFICATE) certificates.push_back(object.value);
  }
  return certificates;
}

// There is one entry per key object, in the bed's order, so a container can appear twice; callers
// sort before comparing.
std::vector<std::string> SyncTest::KeyContainersOnToken(CK_OBJECT_CLASS keyClass) const {
  std::vector<std::string> containers;
  for (const tokenbed::ObjectView& object : bed.Objects(token)) {
    if (object.objectClass == keyClass) containers.push_back(object.containerName);
  }
  return containers;
}

// An empty PIN leaves its field unset, which is how a behaviour that leaves out a PIN is built.
ws::TokenBehavior Behavior(const std::wstring& type, const std::string& soPin, const std::string& userPin,
                           const std::string& newSoPin) {
  ws::TokenBehavior behavior;
  behavior.type = type;
  if (!soPin.empty()) behavior.sopin = testsvc::EncipherServicePin(soPin);
  if (!userPin.empty()) behavior.userpin = testsvc::EncipherServicePin(userPin);
  if (!newSoPin.empty()) behavior.newSopin = testsvc::EncipherServicePin(newSoPin);
  return behavior;
}

// Each byte becomes two uppercase hex digits, high nibble first, so byte 0x5A gives "5A" and a
// 20-byte SHA-1 digest gives 40 characters.
std::wstring ThumbprintOf(const X509* certificate) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  X509_digest(certificate, EVP_sha1(), digest, &length);
  std::wstring hex;
  constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0x0F];
  }
  return hex;
}

// Only the arguments vary. Every other value, including the fixed old serial 0A01, request 71 and
// a key size of 1024, is the same on each call.
PreparedRenewalInputs QueuedRenewal(const std::string& endpoint, const std::wstring& tokenSerial,
                                    const std::wstring& holderName, const std::wstring& hashList,
                                    const std::wstring& oldThumbprint, const std::wstring& oldContainer,
                                    bool newKeyPair) {
  PreparedRenewalInputs inputs;
  inputs.endpoint = endpoint;
  inputs.tokenSerial = tokenSerial;
  inputs.customerType = PERSONAL;
  inputs.values = {holderName, L"012 345", L"an@example.vn", L"09 03", L"Q1", L"", L"", L"", L"", L"HN"};
  inputs.country = L"VN";
  inputs.personIdType = PERSON_ID_CMND;
  inputs.hashList = hashList;
  inputs.oldThumbprint = oldThumbprint;
  inputs.oldSerial = L"0A01";
  inputs.oldContainer = oldContainer;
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

std::vector<tokenbed::InjectedFailure> RequestSignatureFailures() {
  return {{.call = "C_SignInit", .code = CKR_DEVICE_ERROR},
          {.call = "C_SignInit", .code = CKR_DEVICE_ERROR, .perform = true},
          {.call = "C_Sign", .code = CKR_DEVICE_ERROR, .perform = true},
          {.call = "C_Sign", .code = CKR_DEVICE_ERROR, .after = 1, .perform = true}};
}

// The value after counts the calls that pass before the failure, so it is shown one-based:
// {C_Sign, after 1, perform} becomes "C_Sign at its call 2, taking effect".
std::string FailureName(const tokenbed::InjectedFailure& failure) {
  return failure.call + " at its call " + std::to_string(failure.after + 1) +
         (failure.perform ? ", taking effect" : "");
}

}  // namespace synctest
