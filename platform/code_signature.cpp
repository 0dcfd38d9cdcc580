#include "platform/code_signature.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <memory>

#include "platform/certificate_file.h"
#include "platform/file_bytes.h"
#include "platform/install_settings.h"
#include "platform/openssl_handles.h"

namespace code_signature {
namespace {

Check Refused(std::string why) {
  const unsigned long code = ERR_peek_last_error();
  if (code != 0) {
    char text[256] = {};
    ERR_error_string_n(code, text, sizeof text);
    why += " (";
    why += text;
    why += ")";
  }
  ERR_clear_error();
  return Check{false, std::move(why)};
}

bool MaySignCode(X509* certificate) {
  const std::uint32_t flags = X509_get_extension_flags(certificate);  // also caches the extensions
  const bool codeSigning =
      (flags & EXFLAG_XKUSAGE) != 0 && (X509_get_extended_key_usage(certificate) & XKU_CODE_SIGN) != 0;
  const bool keyUsageFits =
      (flags & EXFLAG_KUSAGE) == 0 || (X509_get_key_usage(certificate) & KU_DIGITAL_SIGNATURE) != 0;
  return codeSigning && keyUsageFits;
}

}  // namespace

Check Verify(const std::string& filePath) {
  ERR_clear_error();
  const std::string publisherPath = install::Get(install::kPublisherCertificatePath);
  if (publisherPath.empty()) return Refused("no publisher certificate is set");
  const ossl::X509Ptr publisher = ReadCertificateFile(publisherPath);
  if (!publisher) return Refused("the publisher certificate cannot be read");
  if (!MaySignCode(publisher.get())) return Refused("the publisher certificate is not for code signing");

  const std::string signatureBytes = ReadFileBytes(filePath + ".p7s").value_or(std::string());
  if (signatureBytes.empty()) return Refused("the signature file is missing or empty");
  const auto* p = reinterpret_cast<const unsigned char*>(signatureBytes.data());
  const ossl::CmsPtr signature(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(signatureBytes.size())));
  if (!signature || OBJ_obj2nid(CMS_get0_type(signature.get())) != NID_pkcs7_signed) {
    return Refused("the signature file is not a CMS signature");
  }
  if (CMS_is_detached(signature.get()) != 1) return Refused("the signature is not detached");

  const ossl::Bio content(BIO_new_file(filePath.c_str(), "rb"));
  if (!content) return Refused("the file cannot be read");

  const ossl::X509StorePtr anchors(X509_STORE_new());
  const std::unique_ptr<STACK_OF(X509), decltype([](STACK_OF(X509) * s) { sk_X509_free(s); })> signers(
      sk_X509_new_null());
  if (!anchors || !signers || X509_STORE_add_cert(anchors.get(), publisher.get()) != 1 ||
      sk_X509_push(signers.get(), publisher.get()) <= 0) {
    return Refused("the check cannot be set up");
  }
  // The publisher itself is the anchor even when it was issued by someone; its usage was checked above,
  // so the chain check must not ask for the e-mail signing purpose CMS assumes.
  X509_STORE_set_flags(anchors.get(), X509_V_FLAG_PARTIAL_CHAIN);
  X509_STORE_set_purpose(anchors.get(), X509_PURPOSE_ANY);

  if (CMS_verify(signature.get(), signers.get(), anchors.get(), content.get(), nullptr, CMS_BINARY | CMS_NOINTERN) !=
      1) {
    return Refused("the signature does not verify with the publisher certificate");
  }
  ERR_clear_error();
  return Check{true, {}};
}

}  // namespace code_signature
