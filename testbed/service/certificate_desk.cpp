#include "testbed/service/certificate_desk.h"

#include <algorithm>
#include <cstdio>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include "core/base64.h"
#include "platform/text_convert.h"

namespace testsvc {
namespace {

std::string Hex(const unsigned char* bytes, std::size_t length, bool upper) {
  std::string text;
  char digits[3];
  for (std::size_t i = 0; i < length; ++i) {
    std::snprintf(digits, sizeof digits, upper ? "%02X" : "%02x", bytes[i]);
    text += digits;
  }
  return text;
}

std::string SerialHex(const X509* certificate) {
  const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate);
  return Hex(ASN1_STRING_get0_data(serial), static_cast<std::size_t>(ASN1_STRING_length(serial)), false);
}

std::string Thumbprint(const std::string& der) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(der.data(), der.size(), digest, &length, EVP_sha1(), nullptr);
  return Hex(digest, length, true);
}

std::string RandomHashBase64() {
  unsigned char hash[32];
  RAND_bytes(hash, sizeof hash);
  return Base64EncodeStd(hash, sizeof hash);
}

}  // namespace

bool VerifyHashSignature(const std::string& der, const std::string& hashBase64, const std::wstring& signature) {
  const auto hash = Base64DecodeRaw(hashBase64);
  const auto signatureBytes = Base64DecodeRaw(WideToUtf8(signature));
  if (!hash || !signatureBytes) return false;
  const EVP_MD* md = hash->size() == 32 ? EVP_sha256() : EVP_sha1();
  const ossl::X509Ptr certificate = testpki::CertificateFromDer(der);
  if (!certificate) return false;
  EVP_PKEY* key = X509_get0_pubkey(certificate.get());
  ossl::PKeyCtx context(EVP_PKEY_CTX_new(key, nullptr));
  return context && EVP_PKEY_verify_init(context.get()) == 1 &&
         EVP_PKEY_CTX_set_signature_md(context.get(), md) == 1 &&
         EVP_PKEY_verify(context.get(), reinterpret_cast<const unsigned char*>(signatureBytes->data()),
                         signatureBytes->size(), reinterpret_cast<const unsigned char*>(hash->data()),
                         hash->size()) == 1;
}

std::optional<IssuedCertificate> CertificateDesk::IssueForCsr(const std::wstring& csrBase64, int requestId) {
  const auto der = Base64DecodeRaw(WideToUtf8(csrBase64));
  if (!der) return std::nullopt;
  const ossl::X509ReqPtr request = testpki::RequestFromDer(*der);
  if (!request) return std::nullopt;
  ossl::PKey publicKey(X509_REQ_get_pubkey(request.get()));
  if (!publicKey || X509_REQ_verify(request.get(), publicKey.get()) != 1) return std::nullopt;
  std::lock_guard lock(m_mutex);
  return Record(m_ca.IssueForRequest(request.get(), NextOptions()), requestId);
}

IssuedCertificate CertificateDesk::IssueForKey(EVP_PKEY* publicKey, const testpki::NameEntries& subject,
                                               int requestId) {
  std::lock_guard lock(m_mutex);
  return Record(m_ca.Issue(publicKey, subject, NextOptions()), requestId);
}

testpki::CertificateOptions CertificateDesk::NextOptions() {
  testpki::CertificateOptions options;
  char serial[24];
  std::snprintf(serial, sizeof serial, "%lX", m_nextSerial++);
  options.serialHex = serial;
  return options;
}

IssuedCertificate CertificateDesk::Record(ossl::X509Ptr certificate, int requestId) {
  IssuedCertificate issued;
  issued.requestId = requestId != 0 ? requestId : m_nextRequestId++;
  issued.der = testpki::ToDer(certificate.get());
  issued.serialHex = SerialHex(certificate.get());
  issued.thumbprint = Thumbprint(issued.der);
  issued.hashList = RandomHashBase64();
  issued.hashListAgreement = RandomHashBase64();
  m_issued.push_back(issued);
  return issued;
}

ws::TokenWsResponse CertificateRecords(std::initializer_list<const X509*> certificates) {
  ws::TokenWsResponse answer;
  for (const X509* certificate : certificates) {
    ws::CertificateInfo& record = answer.certificateInfos.emplace_back();
    record.serialNumber = Utf8ToWide(SerialHex(certificate));
    record.thumbprint = Utf8ToWide(Thumbprint(testpki::ToDer(certificate)));
  }
  return answer;
}

ws::CertificateRequest CertificateDesk::ToAnswer(const IssuedCertificate& issued) {
  ws::CertificateRequest answer;
  answer.certificate = Utf8ToWide(Base64EncodeStd(issued.der));
  answer.serialNumber = Utf8ToWide(issued.serialHex);
  answer.certSnToSign = Utf8ToWide(issued.serialHex);
  answer.certHashToSign = Utf8ToWide(issued.thumbprint);
  answer.hashList = Utf8ToWide(issued.hashList);
  answer.hashListAgreement = Utf8ToWide(issued.hashListAgreement);
  answer.requestId = issued.requestId;
  return answer;
}

const IssuedCertificate* CertificateDesk::Find(int requestId) const {
  for (auto it = m_issued.rbegin(); it != m_issued.rend(); ++it) {
    if (requestId == 0 || it->requestId == requestId) return &*it;
  }
  return nullptr;
}

void CertificateDesk::CheckSignatures(const ws::CertificateRequest& request) {
  std::lock_guard lock(m_mutex);
  const int requestId = request.requestId.value_or(0);
  const IssuedCertificate* issued = Find(requestId);
  const auto check = [&](const char* member, const ws::OptionalText& signature, const std::string IssuedCertificate::*hash) {
    if (!signature) return;
    SignatureCheck result{requestId, member, {}, false};
    if (issued != nullptr) {
      result.serialHex = issued->serialHex;
      result.valid = VerifyHashSignature(issued->der, issued->*hash, *signature);
    }
    m_checks.push_back(result);
  };
  check("signature", request.signature, &IssuedCertificate::hashList);
  check("signatureAgreement", request.signatureAgreement, &IssuedCertificate::hashListAgreement);
}

void CertificateDesk::Clear() {
  std::lock_guard lock(m_mutex);
  m_issued.clear();
  m_checks.clear();
}

void CertificateDesk::IssueSerialsAfter(unsigned long serial) {
  std::lock_guard lock(m_mutex);
  m_nextSerial = std::max(m_nextSerial, serial + 1);
}

std::vector<IssuedCertificate> CertificateDesk::issued() const {
  std::lock_guard lock(m_mutex);
  return m_issued;
}

std::vector<SignatureCheck> CertificateDesk::signatureChecks() const {
  std::lock_guard lock(m_mutex);
  return m_checks;
}

}  // namespace testsvc
