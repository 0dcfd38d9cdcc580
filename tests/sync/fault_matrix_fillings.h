#pragma once

#include <string>
#include <vector>

#include "platform/openssl_handles.h"
#include "platform/text_convert.h"
#include "testbed/pki/test_pki.h"
#include "testbed/token/fixture/token_bed.h"
#include "testbed/token/fixture/token_objects.h"
#include "token/token_keys.h"

// The tokens the fault matrix runs its flows on: one the program filled, and one another tool filled (no
// container names, CKA_IDs of the tool's choosing shared by several keys, EC and Ed25519 keys beside the
// RSA ones, EC private keys that a public key object of their CKA_ID or their own public key information
// ties to another key, two certificates on one key, one of them written as RSA-PSS, a certificate without
// its key, another issuer's certificate with the serial number of one of the holder's). The holder's
// certificates are the service's CA's. Some flows add objects of their own beside the filling; a few
// run on an empty token, which holds only what they add.
namespace faultmatrix {

enum class Filling { ByTheProgram, ByAnotherTool, Empty };

// The service's CA as its profile sets name it: the common name of the CA that issues its certificates.
inline constexpr wchar_t kServicesCaName[] = L"ZEL Test Service CA";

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
  ossl::PKey otherIssuers = testpki::MakeRsaKey(1024);  // certified by another issuer with a serial of its own
  // A CA of another authority that took the service CA's common name, and a key it certified.
  testpki::TestCa namesakeCa{{{"C", "XX"}, {"O", "Other"}, {"CN", WideToUtf8(kServicesCaName)}}, 1024};
  ossl::PKey namesakes = testpki::MakeRsaKey(1024);
  ossl::PKey keeper = testpki::MakeRsaKey(1024);  // certified again by the service's CA with the serial it had
  ossl::PKey twinFirst = testpki::MakeRsaKey(1024);  // two certificates of the service's CA with one serial
  ossl::PKey twinSecond = testpki::MakeRsaKey(1024);
  ossl::PKey waiting = testpki::MakeRsaKey(1024);
  ossl::PKey elsewhere = testpki::MakeRsaKey(1024);
  ossl::PKey restoredFirst = testpki::MakeRsaKey(1024);
  ossl::PKey restoredSecond = testpki::MakeRsaKey(1024);
  ossl::PKey aAsPss = testpki::AsRsaPssPublicKey(a.get());  // A's key as an RSA-PSS certificate states it
  // A's modulus with another public exponent: another key.
  ossl::PKey aWithExponent3 = RsaPublicKey(tokenbed::RsaModulus(a.get()), "\x03");
  ossl::PKey client = testpki::MakeRsaKey(2048);
  // The service's certificate for the client key, as the key backups are enciphered to it.
  ossl::X509Ptr serviceCertificate = testpki::TestCa("KW Service CA", 1024).Issue(client.get(), {{"CN", "service"}});
};

// Made once for the whole matrix.
const Keys& SharedKeys();

// What the flows name on a filled token. Certificate A is the one deleted, revoked or renewed; on a
// token another tool filled a second certificate A2 is for A's key too. Nothing on an empty token.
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
Filled Fill(tokenbed::TokenBed& bed, const tokenbed::Token& token, Filling filling, const testpki::TestCa& holdersCa);

// Serials of certificates that are not the holder's: another issuer's certificate alone has the first,
// two certificates of the service's CA the second, the namesake CA's certificate the third.
inline constexpr wchar_t kSerialOnlyAnotherIssuerHas[] = L"0E01";
inline constexpr wchar_t kSerialOfTwins[] = L"0F01";
inline constexpr wchar_t kSerialOfTheNamesakeCas[] = L"0E02";
// The serial of a certificate that a renewal keeping the serial replaced: the certificate it left has
// the same issuer and serial, and another thumbprint.
inline constexpr wchar_t kSerialKeptByARenewal[] = L"0E03";

// Objects besides a filling, each put there by another tool (holdersCa is the service's CA): the
// certificates' DER.

// Another issuer's certificate, with its key pair, with a serial that no certificate of the holder has.
std::vector<std::string> AddOtherIssuersCertificate(tokenbed::TokenBed& bed, const tokenbed::Token& token,
                                                    const testpki::TestCa&);
// Two certificates of the service's CA with one serial (a CA's error), each with its key pair.
std::vector<std::string> AddTwins(tokenbed::TokenBed& bed, const tokenbed::Token& token,
                                  const testpki::TestCa& holdersCa);
// A public key object of another tool for A's modulus with another public exponent: another key.
std::vector<std::string> AddPublicKeyOfAsModulusWithAnotherExponent(tokenbed::TokenBed& bed,
                                                                    const tokenbed::Token& token,
                                                                    const testpki::TestCa&);
// The certificate a renewal that kept the serial left (kSerialKeptByARenewal, the service's CA), with its
// key pair.
std::vector<std::string> AddCertificateThatKeptTheSerial(tokenbed::TokenBed& bed, const tokenbed::Token& token,
                                                         const testpki::TestCa& holdersCa);
// A certificate of the CA that took the service CA's common name, with its key pair.
std::vector<std::string> AddNamesakeCasCertificate(tokenbed::TokenBed& bed, const tokenbed::Token& token,
                                                   const testpki::TestCa&);

}  // namespace faultmatrix
