#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <p11-kit/pkcs11.h>

#include "testbed/token/fixture/token_bed.h"
#include "ws/operations.h"
#include "ws/service_values.h"

// What the holder may never lose, checked on what a token holds before and after one run of a flow:
// 1. a key pair stays while a certificate on the token uses it, or while a request that carried it may
//    still bring a certificate (its answer was lost, or it was accepted);
// 2. a certificate leaves only by the holder's deletion, the service's revocation, or once the service
//    accepted the report of the certificate that replaces it;
// 3. an issued certificate, once installed (its installation reported), stays: after the run the token
//    holds a certificate the service issued for each request whose installation was reported;
// 4. a token call that failed is in the log;
// 5. no success is claimed for work that did not happen;
// 6. a call that took effect and then failed leaves no more than one successful call: no object is on
//    the token more often after the run than before, or than once when it is new;
// 7. after a destroy that took effect and then failed, what is gone is told as gone: a certificate the
//    run was to take off, and did, is reported to the service, and the holder is not told that its
//    deletion failed;
// 8. a signing call that failed, having taken effect or not, stops no clean-up after it: no key made
//    for a request that the service never received stays, and a certificate replaced by one whose
//    installation the service accepted goes.
namespace holder_rules {

// The token's objects as the rules see them: keys by their whole public value (an RSA key's modulus and
// exponent, an EC key's point), certificates by their value.
struct TokenObjects {
  struct Certificate {
    std::string der;
    std::string keyValue;  // the public value of the key the certificate certifies
    std::string name;        // its common name, for the messages
  };
  struct Key {
    CK_OBJECT_CLASS objectClass = 0;
    std::string publicValue;
    std::string id;  // its CKA_ID, for the messages
  };
  std::vector<Certificate> certificates;
  std::vector<Key> keys;

  // Another token's objects too, as one holder's.
  void Add(const TokenObjects& other);
  bool HoldsCertificate(const std::string& der) const;
  bool HoldsKey(CK_OBJECT_CLASS objectClass, const std::string& publicValue) const;
  // A certificate on the token is for the key.
  bool Certifies(const std::string& publicValue) const;
};

// Read straight from the token's store, with the first of the PINs that opens it.
TokenObjects ReadTokenObjects(const tokenbed::TokenBed& bed, tokenbed::Token token,
                              std::initializer_list<std::string> userPins);

// How the service answered one call.
enum class ServiceOutcome { Accepted, Refused, Dropped, WithoutReturn };
const char* ToText(ServiceOutcome outcome);

// One request the service received and how it was answered.
struct ServiceExchange {
  ws::Operation operation{};
  ws::TokenWsRequest request;
  ServiceOutcome outcome = ServiceOutcome::Accepted;
};

// A certificate the service issued or delivered, for its request.
struct IssuedCertificate {
  int requestId = 0;
  std::string der;
};

// What a run says it did, and what it may legitimately have taken off the token.
struct RunClaims {
  std::vector<std::wstring> shown{};    // every text shown to the holder, in order
  bool endedWithSuccess = false;        // the page ended with OK, or the flow reports its work done
  std::vector<std::string> taken{};     // certificates the holder deleted or the service revoked
  std::vector<std::string> replaced{};  // certificates replaced by the certificate the run installs
  std::vector<IssuedCertificate> issued{};  // what the service issued or delivered in the run
  bool emptiesToken = false;            // the token's emptying: every object may go
};

struct RunFacts {
  TokenObjects before;
  TokenObjects after;
  RunClaims claims;
  std::vector<ServiceExchange> exchanges;
  std::string log;                 // the run's part of the day's log
  std::string failedCall;          // the token call made to fail, when it did; empty otherwise
  bool failedCallTookEffect = false;  // that call took effect before it answered the failure
  TokenObjects swappedIn;          // after the run, the token another was swapped for (also in after)
};

// The public value of a key as the rules compare keys, whole: an RSA key's modulus and exponent, an EC
// key's uncompressed point (tokenbed::PublicValue).
std::string PublicValueOfKey(EVP_PKEY* key);
// The public value of the key a sendCsr request was made for; empty when it carries no readable request.
std::string RequestedKeyValue(const ws::TokenWsRequest& request);

// Every broken rule, each naming the rule and the object lost or the claim made; empty when all hold.
std::vector<std::string> BrokenRules(const RunFacts& facts);

}  // namespace holder_rules
