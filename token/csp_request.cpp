#include "token/csp_request.h"

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include "core/base64.h"
#include "core/log.h"
#include "platform/last_error.h"
#include "platform/name_text.h"
#include "platform/text_convert.h"
#include "token/digest_info.h"
#include "token/key_container.h"
#include "token/provider_errors.h"

namespace {

using AlgorithmPtr = std::unique_ptr<X509_ALGOR, ossl::Deleter<X509_ALGOR_free>>;
using BitStringPtr = std::unique_ptr<ASN1_BIT_STRING, ossl::Deleter<ASN1_BIT_STRING_free>>;

std::string Sha1(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr) != 1) return {};
  return std::string(reinterpret_cast<char*>(digest), length);
}

// Signs the request info with the container's key and encodes the whole request; empty on failure.
std::string SignAndEncode(X509_REQ* request, const KeyContainer& container) {
  const std::string digest = Sha1(ossl::ToDer(request, i2d_re_X509_REQ_tbs));  // the CertificationRequestInfo
  auto signature = digest.empty() ? std::nullopt : container.SignDigestInfo(DigestInfo(HashKind::Sha1, digest));
  if (!signature) return {};

  AlgorithmPtr algorithm(X509_ALGOR_new());
  BitStringPtr bits(ASN1_BIT_STRING_new());
  if (!algorithm || !bits ||
      X509_ALGOR_set0(algorithm.get(), OBJ_nid2obj(NID_sha1WithRSA), V_ASN1_NULL, nullptr) != 1 ||
      ASN1_BIT_STRING_set(bits.get(), reinterpret_cast<unsigned char*>(signature->data()),
                          static_cast<int>(signature->size())) != 1 ||
      X509_REQ_set1_signature_algo(request, algorithm.get()) != 1) {
    SetLastError(kNteFail);
    return {};
  }
  // Every bit of the signature counts: without this the encoder drops trailing zero bits and bytes.
  bits->flags = (bits->flags & ~0x07L) | ASN1_STRING_FLAG_BITS_LEFT;
  X509_REQ_set0_signature(request, bits.release());

  std::string der = ossl::ToDer(request, i2d_X509_REQ);
  if (der.empty()) SetLastError(kNteFail);
  return der;
}

}  // namespace

std::wstring CspCreateCsr(const std::wstring& subjectText, const std::wstring& containerName) {
  const ossl::X509NamePtr subject = TextToName(subjectText, true);
  if (!subject) {
    WriteLog("CertStrToName failed. GetLastError= 0x%08X", GetLastError());
    return {};
  }
  const auto provider = ProviderContext::Acquire();
  const auto container = provider ? provider->OpenContainer(containerName) : std::nullopt;
  if (!container) {
    WriteLog("CryptAcquireContext failed. GetLastError= 0x%08X", GetLastError());
    return {};
  }
  const ossl::PKey publicKey = container->PublicKey();
  const ossl::X509ReqPtr request(X509_REQ_new());
  if (!publicKey || !request || X509_REQ_set_version(request.get(), 0) != 1 ||
      X509_REQ_set_subject_name(request.get(), subject.get()) != 1 ||
      X509_REQ_set_pubkey(request.get(), publicKey.get()) != 1) {
    if (publicKey) SetLastError(kNteFail);
    WriteLog("CryptExportPublicKeyInfo failed. GetLastError= 0x%08X", GetLastError());
    return {};
  }
  const std::string der = SignAndEncode(request.get(), *container);
  if (der.empty()) {
    WriteLog("CryptSignAndEncodeCertificate failed. GetLastError= 0x%08X", GetLastError());
    return {};
  }
  return Utf8ToWide(Base64EncodeStd(der));
}
