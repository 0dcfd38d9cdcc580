#pragma once

#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "testbed/pki/test_pki.h"
#include "ws/service_values.h"

// The service's certificate desk: issues certificates from the test CA, with the confirmation
// documents' hashes to sign, and checks the signatures that come back against the issued certificate.
namespace testsvc {

struct IssuedCertificate {
  int requestId = 0;
  std::string der;               // the certificate
  std::string serialHex;         // lower-case, most significant byte first
  std::string thumbprint;        // SHA-1 of the DER, upper-case hex
  std::string hashList;          // base64 of the confirmation document's SHA-256 hash
  std::string hashListAgreement; // base64 of the agreement's SHA-256 hash
};

struct SignatureCheck {
  int requestId = 0;          // the request the signature came with (0: none)
  std::string member;         // "signature" or "signatureAgreement"
  std::string serialHex;      // the issued certificate checked against; empty when none was found
  bool valid = false;
};

// A signature the client made over a base64 hash, checked with the certificate's key (PKCS#1 v1.5, SHA-1
// for 20 bytes and SHA-256 for 32, as the client signs).
bool VerifyHashSignature(const std::string& der, const std::string& hashBase64, const std::wstring& signature);

// getCertificateTypes' answer with the service's record of each certificate (its serial number and
// thumbprint): the certificates the service knows, having issued them.
ws::TokenWsResponse CertificateRecords(std::initializer_list<const X509*> certificates);

class CertificateDesk {
 public:
  explicit CertificateDesk(const testpki::TestCa& ca) : m_ca(ca) {}

  // A certificate for a PKCS#10 request (base64 DER); nothing when the request does not parse or its
  // signature is wrong. requestId 0 assigns a new one.
  std::optional<IssuedCertificate> IssueForCsr(const std::wstring& csrBase64, int requestId);
  IssuedCertificate IssueForKey(EVP_PKEY* publicKey, const testpki::NameEntries& subject, int requestId);

  // The record a service answer carries for an issued certificate: certificate, serialNumber,
  // certSnToSign, certHashToSign, hashList, hashListAgreement and requestId.
  static ws::CertificateRequest ToAnswer(const IssuedCertificate& issued);

  // Checks the signature and signatureAgreement a request carries (those present) against the
  // certificate issued for its requestId, else the one issued last.
  void CheckSignatures(const ws::CertificateRequest& request);

  void Clear();
  // Serials from here on come after this one.
  void IssueSerialsAfter(unsigned long serial);

  std::vector<IssuedCertificate> issued() const;
  std::vector<SignatureCheck> signatureChecks() const;

 private:
  IssuedCertificate Record(ossl::X509Ptr certificate, int requestId);
  testpki::CertificateOptions NextOptions();
  const IssuedCertificate* Find(int requestId) const;

  const testpki::TestCa& m_ca;
  mutable std::mutex m_mutex;
  unsigned long m_nextSerial = 0x1001;
  int m_nextRequestId = 9001;
  std::vector<IssuedCertificate> m_issued;
  std::vector<SignatureCheck> m_checks;
};

}  // namespace testsvc
