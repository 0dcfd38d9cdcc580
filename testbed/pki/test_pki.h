#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/openssl_handles.h"

// Keys, certificates and PKCS#12 files made at test time, for the test bed and the tests.
namespace testpki {

// Name entries in encoded order, for example {{"C", "VN"}, {"CN", "Nguyễn Văn A"}} (UTF-8 values).
using NameEntries = std::vector<std::pair<std::string, std::string>>;

ossl::PKey MakeRsaKey(int bits = 2048);
ossl::PKey MakeEcKey(const char* curve = "P-256");
ossl::PKey MakeEd25519Key();
// The public half of an RSA key as an RSASSA-PSS key: a certificate for it names that algorithm in its
// SubjectPublicKeyInfo, with the same modulus and exponent.
ossl::PKey AsRsaPssPublicKey(EVP_PKEY* rsaKey);
ossl::X509NamePtr MakeName(const NameEntries& entries);

struct CertificateOptions {
  std::string serialHex = "01";  // big-endian hex; "8A..." is encoded with a leading 00 byte
  int validDays = 365;
  int notBeforeOffsetDays = -1;
  bool isCa = false;
  bool codeSigning = false;          // extended key usage: code signing
  std::vector<std::string> dnsNames;  // subjectAltName DNS entries
  std::vector<std::string> ipAddresses;
};

// A certificate authority whose key and self-signed certificate are made when it is built.
class TestCa {
 public:
  // Named "C=VN, O=ZEL Test, CN=" and the common name.
  explicit TestCa(const std::string& commonName = "ZEL Test CA", int keyBits = 2048);
  // Named as given, in encoded order.
  TestCa(const NameEntries& name, int keyBits);
  // A CA kept in a file by ToPem: its certificate, then its private key. Throws std::runtime_error when
  // the text holds no CA certificate with its key.
  static TestCa FromPem(const std::string& pem);

  std::string ToPem() const;

  X509* certificate() const { return m_certificate.get(); }
  EVP_PKEY* key() const { return m_key.get(); }

  // A certificate for the public key with the given subject, signed with SHA-256.
  ossl::X509Ptr Issue(EVP_PKEY* publicKey, const X509_NAME* subject, const CertificateOptions& options = {}) const;
  ossl::X509Ptr Issue(EVP_PKEY* publicKey, const NameEntries& subject, const CertificateOptions& options = {}) const;

  // A certificate for a PKCS#10 request: its subject and key; the request's signature is not checked here.
  ossl::X509Ptr IssueForRequest(X509_REQ* request, const CertificateOptions& options = {}) const;

  // A TLS server certificate for 127.0.0.1 and localhost (or the names given).
  ossl::X509Ptr IssueServer(EVP_PKEY* publicKey, std::vector<std::string> dnsNames = {"localhost"},
                            std::vector<std::string> ipAddresses = {"127.0.0.1"}) const;

 private:
  TestCa(ossl::PKey key, ossl::X509Ptr certificate) : m_key(std::move(key)), m_certificate(std::move(certificate)) {}

  ossl::PKey m_key;
  ossl::X509Ptr m_certificate;
};

std::string ToDer(const X509* certificate);
std::string ToPem(const X509* certificate);
std::string PrivateKeyToPem(EVP_PKEY* key);
std::string PrivateKeyToPkcs8Der(EVP_PKEY* key);

// A PKCS#12 file holding the key and certificate; legacy uses the old RC2/3DES-SHA1 format.
std::string MakePkcs12(EVP_PKEY* key, X509* certificate, const std::string& password, bool legacy = false);

ossl::X509Ptr CertificateFromDer(const std::string& der);
ossl::X509ReqPtr RequestFromDer(const std::string& der);

}  // namespace testpki
