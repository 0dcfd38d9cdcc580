#include "testbed/pki/test_pki.h"

#include <memory>
#include <stdexcept>

#include <openssl/bn.h>
#include <openssl/params.h>
#include <openssl/pem.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

namespace testpki {
namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test PKI: ") + what + " failed");
}

std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(length));
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  Check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

void SetSerial(X509* cert, const std::string& serialHex) {
  BIGNUM* number = nullptr;
  Check(BN_hex2bn(&number, serialHex.c_str()) > 0, "serial");
  ASN1_INTEGER* serial = BN_to_ASN1_INTEGER(number, nullptr);
  BN_free(number);
  Check(serial != nullptr, "serial");
  X509_set_serialNumber(cert, serial);
  ASN1_INTEGER_free(serial);
}

}  // namespace

ossl::PKey MakeRsaKey(int bits) {
  ossl::PKey key(EVP_RSA_gen(static_cast<unsigned>(bits)));
  Check(key != nullptr, "RSA key generation");
  return key;
}

ossl::PKey MakeEcKey(const char* curve) {
  ossl::PKey key(EVP_EC_gen(curve));
  Check(key != nullptr, "EC key generation");
  return key;
}

ossl::PKey MakeEd25519Key() {
  ossl::PKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  Check(key != nullptr, "Ed25519 key generation");
  return key;
}

ossl::PKey AsRsaPssPublicKey(EVP_PKEY* rsaKey) {
  OSSL_PARAM* exported = nullptr;
  Check(EVP_PKEY_todata(rsaKey, EVP_PKEY_PUBLIC_KEY, &exported) == 1, "RSA key values");
  const std::unique_ptr<OSSL_PARAM, ossl::Deleter<OSSL_PARAM_free>> values(exported);
  const ossl::PKeyCtx context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA-PSS", nullptr));
  EVP_PKEY* key = nullptr;
  Check(context && EVP_PKEY_fromdata_init(context.get()) == 1 &&
            EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, values.get()) == 1,
        "RSA-PSS key");
  return ossl::PKey(key);
}

ossl::X509NamePtr MakeName(const NameEntries& entries) {
  ossl::X509NamePtr name(X509_NAME_new());
  for (const auto& [field, value] : entries) {
    Check(X509_NAME_add_entry_by_txt(name.get(), field.c_str(), MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0) == 1,
          "name entry");
  }
  return name;
}

TestCa::TestCa(const std::string& commonName, int keyBits)
    : TestCa(NameEntries{{"C", "VN"}, {"O", "ZEL Test"}, {"CN", commonName}}, keyBits) {}

TestCa::TestCa(const NameEntries& entries, int keyBits) : m_key(MakeRsaKey(keyBits)) {
  const auto name = MakeName(entries);
  ossl::X509Ptr cert(X509_new());
  X509_set_version(cert.get(), 2);
  SetSerial(cert.get(), "01");
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -86400);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3650L * 86400);
  X509_set_subject_name(cert.get(), name.get());
  X509_set_issuer_name(cert.get(), name.get());
  X509_set_pubkey(cert.get(), m_key.get());
  AddExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  AddExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
  Check(X509_sign(cert.get(), m_key.get(), EVP_sha256()) > 0, "CA self-signature");
  m_certificate = std::move(cert);
}

TestCa TestCa::FromPem(const std::string& pem) {
  ossl::Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  ossl::X509Ptr certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  ossl::PKey key(certificate ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  Check(key && X509_check_private_key(certificate.get(), key.get()) == 1, "reading the CA");
  return TestCa(std::move(key), std::move(certificate));
}

std::string TestCa::ToPem() const { return testpki::ToPem(m_certificate.get()) + PrivateKeyToPem(m_key.get()); }

ossl::X509Ptr TestCa::Issue(EVP_PKEY* publicKey, const X509_NAME* subject, const CertificateOptions& options) const {
  ossl::X509Ptr cert(X509_new());
  X509_set_version(cert.get(), 2);
  SetSerial(cert.get(), options.serialHex);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), options.notBeforeOffsetDays * 86400L);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), options.validDays * 86400L);
  X509_set_subject_name(cert.get(), subject);
  X509_set_issuer_name(cert.get(), X509_get_subject_name(m_certificate.get()));
  X509_set_pubkey(cert.get(), publicKey);
  AddExtension(cert.get(), m_certificate.get(), NID_basic_constraints, options.isCa ? "critical,CA:TRUE" : "CA:FALSE");
  AddExtension(cert.get(), m_certificate.get(), NID_authority_key_identifier, "keyid");
  if (options.codeSigning) {
    AddExtension(cert.get(), m_certificate.get(), NID_key_usage, "critical,digitalSignature");
    AddExtension(cert.get(), m_certificate.get(), NID_ext_key_usage, "codeSigning");
  }
  std::string altNames;
  const auto addAltName = [&altNames](std::string_view kind, const std::string& value) {
    if (!altNames.empty()) altNames += ',';
    altNames.append(kind).append(value);
  };
  for (const auto& dns : options.dnsNames) addAltName("DNS:", dns);
  for (const auto& ip : options.ipAddresses) addAltName("IP:", ip);
  if (!altNames.empty()) AddExtension(cert.get(), m_certificate.get(), NID_subject_alt_name, altNames);
  Check(X509_sign(cert.get(), m_key.get(), EVP_sha256()) > 0, "certificate signature");
  return cert;
}

ossl::X509Ptr TestCa::Issue(EVP_PKEY* publicKey, const NameEntries& subject, const CertificateOptions& options) const {
  return Issue(publicKey, MakeName(subject).get(), options);
}

ossl::X509Ptr TestCa::IssueForRequest(X509_REQ* request, const CertificateOptions& options) const {
  ossl::PKey publicKey(X509_REQ_get_pubkey(request));
  Check(publicKey != nullptr, "request public key");
  return Issue(publicKey.get(), X509_REQ_get_subject_name(request), options);
}

ossl::X509Ptr TestCa::IssueServer(EVP_PKEY* publicKey, std::vector<std::string> dnsNames,
                                  std::vector<std::string> ipAddresses) const {
  CertificateOptions options;
  options.serialHex = "5E";
  options.dnsNames = std::move(dnsNames);
  options.ipAddresses = std::move(ipAddresses);
  const std::string commonName = options.dnsNames.empty() ? "127.0.0.1" : options.dnsNames.front();
  return Issue(publicKey, NameEntries{{"CN", commonName}}, options);
}

std::string ToDer(const X509* certificate) {
  unsigned char* der = nullptr;
  const int length = i2d_X509(certificate, &der);
  Check(length > 0, "DER encoding");
  std::string out(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return out;
}

std::string ToPem(const X509* certificate) {
  ossl::Bio bio(BIO_new(BIO_s_mem()));
  Check(PEM_write_bio_X509(bio.get(), certificate) == 1, "PEM encoding");
  return BioText(bio.get());
}

std::string PrivateKeyToPem(EVP_PKEY* key) {
  ossl::Bio bio(BIO_new(BIO_s_mem()));
  Check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "key PEM");
  return BioText(bio.get());
}

std::string PrivateKeyToPkcs8Der(EVP_PKEY* key) {
  ossl::Bio bio(BIO_new(BIO_s_mem()));
  Check(i2d_PKCS8PrivateKeyInfo_bio(bio.get(), key) == 1, "PKCS#8 encoding");
  return BioText(bio.get());
}

std::string MakePkcs12(EVP_PKEY* key, X509* certificate, const std::string& password, bool legacy) {
  if (legacy) {
    // The old algorithms live in the legacy provider; keep the default one beside it.
    static OSSL_PROVIDER* legacyProvider = OSSL_PROVIDER_load(nullptr, "legacy");
    static OSSL_PROVIDER* defaultProvider = OSSL_PROVIDER_load(nullptr, "default");
    Check(legacyProvider && defaultProvider, "legacy provider");
  }
  const int keyNid = legacy ? NID_pbe_WithSHA1And3_Key_TripleDES_CBC : 0;
  const int certNid = legacy ? NID_pbe_WithSHA1And40BitRC2_CBC : 0;
  ossl::Pkcs12Ptr p12(PKCS12_create(password.c_str(), "client", key, certificate, nullptr, keyNid, certNid, 0,
                                    legacy ? 1 : 0, 0));
  Check(p12 != nullptr, "PKCS#12 creation");
  ossl::Bio bio(BIO_new(BIO_s_mem()));
  Check(i2d_PKCS12_bio(bio.get(), p12.get()) == 1, "PKCS#12 encoding");
  return BioText(bio.get());
}

ossl::X509Ptr CertificateFromDer(const std::string& der) {
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  return ossl::X509Ptr(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
}

ossl::X509ReqPtr RequestFromDer(const std::string& der) {
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  return ossl::X509ReqPtr(d2i_X509_REQ(nullptr, &p, static_cast<long>(der.size())));
}

}  // namespace testpki
