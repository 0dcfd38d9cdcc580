#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/sync/sync_inputs.h"
#include "flows/renewal_issuance.h"
#include "testbed/service/loopback_service.h"
#include "tests/sync/recording_ui.h"
#include "tests/token/token_layer_test.h"
#include "ws/service_values.h"

// A synchronisation against a fresh test-bed token with its session open, the loopback service (its
// CA trusted) and a recording main window. The user PIN prompt answers with the token's user PIN.
namespace synctest {

inline constexpr char kServiceNamespace[] = "http://tokenws.sync.test/";
// The common name of the service's CA, which issues the holder's certificates: the caName by which its
// profile sets name it, which another authority's CA may take too.
inline constexpr wchar_t kServiceCaName[] = L"ZEL Test Service CA";

class SyncTest : public TokenLayerTest {
 protected:
  SyncTest();
  ~SyncTest() override;

  // Makes the token (before the module is loaded), loads the module and opens the session.
  void StartToken(const tokenbed::TokenSpec& wanted = {});
  // Takes the token out of its slot and starts on a fresh one, for a row of a table that needs a token
  // of its own: the module is loaded anew, as a token made while it is loaded is not seen until then.
  void StartFreshToken();
  // A key pair with a certificate of the issuer (null: the service's CA, which issues the holder's
  // certificates and renews them) in a container of that name.
  tokenbed::KeyPairOnToken AddCertifiedKeyPair(const std::string& containerName, const std::string& serialHex,
                                               const testpki::NameEntries& subject = {{"CN", "KW Sync Holder"}},
                                               const testpki::TestCa* issuer = nullptr);

  // From now on the service's own records of the token's certificates (getCertificateTypes) list these:
  // the service issued them.
  void ServiceRecordsList(std::initializer_list<const X509*> certificates);
  // From now on the service's profile sets name its CA by its common name (kServiceCaName), which names
  // no issuer.
  void ProfilesNameTheServicesCa();

  // The run's inputs as the main window would hand them over now.
  TokenSyncInputs Inputs() const;
  // One synchronisation with getTokenInfo answered as given.
  int Synchronise(const ws::TokenWsResponse& answer);
  int Synchronise();  // with whatever the service has queued

  // The decoded requests the service received for an operation, in order.
  std::vector<ws::TokenWsRequest> Received(ws::Operation operation) const;

  // The token's certificates (DER) and the container names of its keys, read through the bed.
  std::vector<std::string> CertificatesOnToken() const;
  std::vector<std::string> KeyContainersOnToken(CK_OBJECT_CLASS keyClass) const;

  static testsvc::LoopbackService& SharedService();

  testsvc::LoopbackService& service = SharedService();
  RecordingUi ui;
  tokenbed::Token token;
};

// A queued token behaviour with its PINs in the service's transport form (empty: not sent).
ws::TokenBehavior Behavior(const std::wstring& type, const std::string& soPin = {}, const std::string& userPin = {},
                           const std::string& newSoPin = {});

// The SHA-1 thumbprint of a certificate as the service writes it.
std::wstring ThumbprintOf(const X509* certificate);

// The token failing the signature of a run's one request, once at each of its calls: C_SignInit refused,
// and refused after it started the signing; C_Sign refused after it gave the length, and after it signed.
std::vector<tokenbed::InjectedFailure> RequestSignatureFailures();
// The failure as a row's trace names it.
std::string FailureName(const tokenbed::InjectedFailure& failure);

// A prepared RENEWAL of the certificate with serial 0A01 as the service queues it (request 71, profile
// 5, session "S-71", a PERSONAL subscriber in HN, a 1024-bit key, the old certificate deleted after the
// installation): the certificate's thumbprint and container, the holder's name and the hash to sign are
// the caller's.
PreparedRenewalInputs QueuedRenewal(const std::string& endpoint, const std::wstring& tokenSerial,
                                    const std::wstring& holderName, const std::wstring& hashList,
                                    const std::wstring& oldThumbprint, const std::wstring& oldContainer,
                                    bool newKeyPair);

}  // namespace synctest
