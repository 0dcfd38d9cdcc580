/*
 * Puts the objects a fault-matrix flow starts from onto a test token, and adds the extra objects
 * some flows ask for. Fill chooses by Filling: Empty writes nothing, ByTheProgram writes RSA key
 * pairs named like the program's containers, and ByAnotherTool writes RSA, EC and Ed25519 keys
 * under shared and separate CKA_IDs, plus certificates stored apart from their keys. Every key
 * comes from SharedKeys, so each filling and each Add function reuses the same key material. Each
 * Add function writes its objects and returns the certificates it wrote as DER; the public-key one
 * returns none.
 */
#include "tests/sync/fault_matrix_fillings.h"

#include "platform/text_convert.h"

namespace faultmatrix {

const Keys& SharedKeys() {
  // A function-local static is built on the first call, and that build is thread-safe; every later
  // call returns the same keys, so the slow key generation runs once per test binary.
  static const Keys keys;
  return keys;
}

Filled Fill(tokenbed::TokenBed& bed, const tokenbed::Token& token, Filling filling, const testpki::TestCa& holdersCa) {
  const Keys& keys = SharedKeys();
  Filled filled;
  // An empty token gets a default Filled: every key pair and certificate is null, and aContainer
  // is empty.
  if (filling == Filling::Empty) return filled;
  if (filling == Filling::ByTheProgram) {
    // As the program's own containers: one name as container name, label and CKA_ID.
    const auto named = [&](EVP_PKEY* key, const char* name, const char* cn, const char* serial, bool certified) {
      // One string serves as both container name and CKA_ID, and certified alone decides whether
      // holdersCa issues a certificate.
      return bed.AddKeyPair(token, {.subject = {{"CN", cn}}, .certificateSerialHex = serial, .containerName = name,
                                    .id = name, .key = key, .withCertificate = certified, .issuer = &holdersCa});
    };
    filled.a = named(keys.a.get(), "kw-a", "KW Holder A", "0A01", true);
    // B's pair is written but kept in no Filled field, so no flow names it.
    named(keys.b.get(), "kw-b", "KW Holder B", "0B01", true);
    filled.waiting = named(keys.waiting.get(), "kw-waiting", "KW Waiting", "", false);
    // Set only in this branch, so aContainer stays empty for the other fillings.
    filled.aContainer = "kw-a";
    return filled;
  }
  // The tool numbers its objects: A's CKA_ID is also on an RSA key Y, an EC key pair Z and an Ed25519
  // key pair, whose certificates carry CKA_IDs of their own, and on a lone EC key of another curve; A2,
  // written later, has a number of its own too.
  const std::string sharedId = "\x02";
  // Issues a certificate from the given CA and writes it as a lone certificate object under its
  // own CKA_ID, with no key, returning it so Filled can keep it.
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
  // A's certificate has serial 0A01, the same serial the stranger's certificate gets below from
  // another issuer.
  filled.a = bed.AddKeyPair(token, {.subject = {{"CN", "KW Holder A"}}, .certificateSerialHex = "0A01",
                                    .id = sharedId, .key = keys.a.get(), .issuer = &holdersCa});
  // A2 is a second certificate on A's key; its return is dropped.
  certify(keys.a.get(), "KW Holder A2", "0A02", "\x03");
  // Y, Z, the lone key and the Ed25519 key all reuse A's CKA_ID and carry no certificate, so a
  // lookup by CKA_ID alone finds several keys.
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
  // Only the public key of Z is written here, under the same CKA_ID as mispaired's private key, so
  // pairing by CKA_ID ties that private key to Z's point.
  bed.AddKeyPair(token, {.id = "\x0A", .key = keys.z.get(), .withPrivateKey = false, .withCertificate = false});
  bed.AddKeyPair(token, {.id = "\x0C", .key = keys.stating.get(), .statedPublicKey = keys.z.get(),
                         .withPublicKey = false, .withCertificate = false});
  // No key pair is written for this key, so the certificate stands alone.
  filled.withoutKey = certify(keys.elsewhere.get(), "KW Holder C", "0C01", "\x07");
  filled.waiting = bed.AddKeyPair(token, {.id = "\x09", .key = keys.waiting.get(), .withCertificate = false});
  // Another issuer's certificate with A's serial number, with its key pair.
  bed.AddKeyPair(token, {.id = "\x0B", .key = keys.stranger.get(), .withCertificate = false});
  // Issued by otherIssuer rather than holdersCa, with A's serial, under the stranger pair's
  // CKA_ID.
  certifyBy(keys.otherIssuer, keys.stranger.get(), "KW Stranger", "0A01", "\x0B");
  return filled;
}

// The CA parameter is ignored; SharedKeys' otherIssuer issues, and the wide serial constant is
// converted to UTF-8 for the fixture.
std::vector<std::string> AddOtherIssuersCertificate(tokenbed::TokenBed& bed, const tokenbed::Token& token,
                                                    const testpki::TestCa&) {
  const tokenbed::KeyPairOnToken certified =
      bed.AddKeyPair(token, {.subject = {{"CN", "KW Other Issuer's"}},
                             .certificateSerialHex = WideToUtf8(kSerialOnlyAnotherIssuerHas), .id = "\x0E",
                             .key = SharedKeys().otherIssuers.get(), .issuer = &SharedKeys().otherIssuer});
  return {testpki::ToDer(certified.certificate.get())};
}

std::vector<std::string> AddTwins(tokenbed::TokenBed& bed, const tokenbed::Token& token,
                                  const testpki::TestCa& holdersCa) {
  const auto twin = [&](EVP_PKEY* key, const char* commonName, const char* id) {
    return testpki::ToDer(bed.AddKeyPair(token, {.subject = {{"CN", commonName}},
                                                 .certificateSerialHex = WideToUtf8(kSerialOfTwins), .id = id,
                                                 .key = key, .issuer = &holdersCa})
                              .certificate.get());
  };
  // Both certificates come from holdersCa with kSerialOfTwins, on different keys and CKA_IDs,
  // returned first then second.
  return {twin(SharedKeys().twinFirst.get(), "KW Twin 1", "\x0F"),
          twin(SharedKeys().twinSecond.get(), "KW Twin 2", "\x10")};
}

std::vector<std::string> AddPublicKeyOfAsModulusWithAnotherExponent(tokenbed::TokenBed& bed,
                                                                    const tokenbed::Token& token,
                                                                    const testpki::TestCa&) {
  // Writes only a public key object, with no private key or certificate, so the returned list is
  // empty.
  bed.AddKeyPair(token, {.id = "\x13", .key = SharedKeys().aWithExponent3.get(), .withPrivateKey = false,
                         .withCertificate = false});
  return {};
}

std::vector<std::string> AddCertificateThatKeptTheSerial(tokenbed::TokenBed& bed, const tokenbed::Token& token,
                                                         const testpki::TestCa& holdersCa) {
  const tokenbed::KeyPairOnToken certified =
      bed.AddKeyPair(token, {.subject = {{"CN", "KW Renewed Keeping The Serial"}},
                             .certificateSerialHex = WideToUtf8(kSerialKeptByARenewal), .id = "\x12",
                             .key = SharedKeys().keeper.get(), .issuer = &holdersCa});
  return {testpki::ToDer(certified.certificate.get())};
}

// namesakeCa's subject has the service CA's common name but another C and O, so only the full
// issuer name tells the two apart.
std::vector<std::string> AddNamesakeCasCertificate(tokenbed::TokenBed& bed, const tokenbed::Token& token,
                                                   const testpki::TestCa&) {
  const tokenbed::KeyPairOnToken certified =
      bed.AddKeyPair(token, {.subject = {{"CN", "KW Namesake CA's"}},
                             .certificateSerialHex = WideToUtf8(kSerialOfTheNamesakeCas), .id = "\x11",
                             .key = SharedKeys().namesakes.get(), .issuer = &SharedKeys().namesakeCa});
  return {testpki::ToDer(certified.certificate.get())};
}

}  // namespace faultmatrix
