/*
 * Drives the key-pair, request and signing provider against a bed token. Most tests start from a
 * logged-in session; PinPromptTest starts from an open session without a login. Each test calls
 * the provider functions, then checks the token, the decoded request and the log. Requests come
 * back as single-line base64, which DecodeRequest turns into an OpenSSL request. FindInContainer
 * and BoolAttribute inspect token objects through the shared session g_hSession. Failures are
 * forced with bed.InjectFailure and identified by the exact log line counted with LogCount; the
 * last tests cover PKCS#8 import and that a refused import leaves no container.
 */
#include <cstdio>

#include <openssl/objects.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include "core/base64.h"
#include "platform/name_text.h"
#include "platform/text_convert.h"
#include "tests/support/temp_dir.h"
#include "tests/token/token_layer_test.h"
#include "token/cert_install.h"
#include "token/cert_names.h"
#include "token/cryptoki.h"
#include "token/csp_keys.h"
#include "token/csp_request.h"
#include "token/digest_info.h"
#include "token/hash_signing.h"
#include "token/p11_objects.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"
#include "token/software_key.h"
#include "token/subject_dn.h"
#include "token/token_lock.h"
#include "token/user_pin_prompt.h"

namespace {

// Gives the identifier in dotted-number form: the last argument 1 to OBJ_obj2txt asks for numbers,
// never a short name. The 80-character buffer holds every identifier compared here; OBJ_obj2txt
// cuts a longer one off.
std::string Oid(const ASN1_OBJECT* object) {
  char text[80];
  OBJ_obj2txt(text, sizeof text, object, 1);
  return text;
}

// Fails the current test if the provider's base64 holds a line break, then decodes it to DER and
// parses it; callers assert the result is not null before they use it.
ossl::X509ReqPtr DecodeRequest(const std::wstring& base64) {
  EXPECT_EQ(base64.find_first_of(L"\r\n"), std::wstring::npos);
  return testpki::RequestFromDer(Base64DecodeStd(WideToUtf8(base64)));
}

// Searches token objects of one class whose container attribute equals the UTF-8 form of
// container. CK_INVALID_HANDLE comes back when the search fails, finds nothing or finds more than
// one, so a duplicated container counts as not found.
CK_OBJECT_HANDLE FindInContainer(CK_OBJECT_CLASS objectClass, const std::wstring& container) {
  p11::AttributeTemplate search = p11::TokenObjects(objectClass);
  search.Bytes(CKA_CONTAINER_NAME, WideToUtf8(container));
  const auto found = P11FindObjects(search);
  return found && found->size() == 1 ? found->front() : CK_INVALID_HANDLE;
}

// Reads a Boolean attribute through the shared session and counts it true only when the value is
// exactly the single byte 1; a failed read fails the test.
bool BoolAttribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) {
  std::string value;
  EXPECT_TRUE(p11::ReadAttribute(g_hSession, object, type, value).ok());
  return value == std::string(1, '\x01');
}

using KeyPairTest = LoggedInTokenTest;

// Full round trip: a 2048-bit key pair whose private half is sensitive and not extractable, then a
// request made and checked, the issued certificate installed and listed under the same container,
// and a SHA-256 hash signed through the certificate's thumbprint.
TEST_F(KeyPairTest, KeyPairRequestCertificateAndSignatureRoundTrip) {
  const std::wstring container = CspGenerateKeyPair(2048);
  ASSERT_FALSE(container.empty());
  const CK_OBJECT_HANDLE privateKey = FindInContainer(CKO_PRIVATE_KEY, container);
  ASSERT_NE(privateKey, CK_INVALID_HANDLE);
  ASSERT_NE(FindInContainer(CKO_PUBLIC_KEY, container), CK_INVALID_HANDLE);
  EXPECT_TRUE(BoolAttribute(privateKey, CKA_SENSITIVE));
  EXPECT_FALSE(BoolAttribute(privateKey, CKA_EXTRACTABLE));

  // BuildSubjectDn prepares the holder's text for CspCreateCsr; the space inside the UID value
  // must be gone in the request's name, as CMND:0123456 below shows.
  const std::wstring subject = BuildSubjectDn(L"CN=Nguyễn Văn A, UID=CMND:0123 456, L=Cầu Giấy, ST=Hà Nội, C=VN");
  const ossl::X509ReqPtr request = DecodeRequest(CspCreateCsr(subject, container));
  ASSERT_TRUE(request);
  // The request must verify under its own public key, have version 0, carry no attributes, and
  // name its signature algorithm by the pinned dotted identifier.
  EXPECT_EQ(X509_REQ_verify(request.get(), X509_REQ_get0_pubkey(request.get())), 1);
  EXPECT_EQ(X509_REQ_get_version(request.get()), 0);
  EXPECT_EQ(X509_REQ_get_attr_count(request.get()), 0);
  const X509_ALGOR* algorithm = nullptr;
  X509_REQ_get0_signature(request.get(), nullptr, &algorithm);
  const ASN1_OBJECT* algorithmOid = nullptr;
  X509_ALGOR_get0(&algorithmOid, nullptr, nullptr, algorithm);
  EXPECT_EQ(Oid(algorithmOid), "1.3.14.3.2.29");
  EXPECT_EQ(EVP_PKEY_get_bits(X509_REQ_get0_pubkey(request.get())), 2048);

  // The last item of the text is the first RDN; values that are not printable are UTF8String.
  const X509_NAME* name = X509_REQ_get_subject_name(request.get());
  // Five RDNs for the five items of the text: entry 0 is the text's last item, C=VN, kept as a
  // PrintableString, and entry 4 is its first, the CN with Vietnamese letters.
  ASSERT_EQ(X509_NAME_entry_count(name), 5);
  EXPECT_EQ(Oid(X509_NAME_ENTRY_get_object(X509_NAME_get_entry(name, 0))), "2.5.4.6");
  EXPECT_EQ(Oid(X509_NAME_ENTRY_get_object(X509_NAME_get_entry(name, 4))), "2.5.4.3");
  EXPECT_EQ(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, 4))->type, V_ASN1_UTF8STRING);
  EXPECT_EQ(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, 0))->type, V_ASN1_PRINTABLESTRING);
  // NameToText writes the last RDN first; ST comes back as S, and UID as OID. followed by its
  // dotted identifier.
  EXPECT_EQ(NameToText(name, true),
            L"CN=Nguyễn Văn A, OID.0.9.2342.19200300.100.1.1=CMND:0123456, L=Cầu Giấy, S=Hà Nội, C=VN");

  // The bed's CA issues for the request; the PEM text is installed, and the listing must show
  // exactly this certificate, filed under the container that made the request.
  const ossl::X509Ptr issued = bed.ca().IssueForRequest(request.get());
  ASSERT_TRUE(CspInstallCertificate(Utf8ToWide(testpki::ToPem(issued.get()))));
  std::vector<std::wstring> names;
  std::vector<CertContextPtr> certificates;
  std::vector<std::wstring> containers;
  ASSERT_TRUE(P11ReadTokenCertificates(names, certificates, containers));
  ASSERT_EQ(certificates.size(), 1u);
  EXPECT_EQ(certificates[0]->der(), testpki::ToDer(issued.get()));
  EXPECT_EQ(containers[0], container) << "installed in the request key's container";

  // Hashes the 8 bytes of "document". The issued certificate's thumbprint picks the key, and both
  // the hash and the signature travel as base64.
  unsigned char hash[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>("document"), 8, hash);
  const std::string hashBytes(reinterpret_cast<char*>(hash), sizeof hash);
  const std::string signature = SignHashByThumbprint(Utf8ToWide(GetCertThumbprint(testpki::ToDer(issued.get()))),
                                                     Base64EncodeStd(hashBytes));
  ASSERT_FALSE(signature.empty());
  // Opening the signature with the certificate's public key must give exactly the SHA-256
  // DigestInfo of the hash, so the provider wraps the bare hash before signing.
  EXPECT_EQ(RecoverSignedData(X509_get0_pubkey(issued.get()), Base64DecodeStd(signature)),
            DigestInfo(HashKind::Sha256, hashBytes));
}

// Each refusal returns an empty string and leaves its own log line once. The cases: a 4096-bit
// size (0x1000 in the log) refused up front, a name text that does not parse, an unknown
// container, a failing key generation and a failing signature. The failing generation is logged
// both at the module call and at the provider call.
TEST_F(KeyPairTest, RefusalsAreLoggedWithTheirCause) {
  EXPECT_EQ(CspGenerateKeyPair(4096), L"");
  EXPECT_EQ(LogCount("Invalid keySize. keySize= 0x00001000"), 1);

  const std::wstring container = CspGenerateKeyPair(1024);
  ASSERT_FALSE(container.empty());
  // An empty value (a subject without ST, say) is encoded as an empty string.
  const ossl::X509ReqPtr request = DecodeRequest(CspCreateCsr(L"CN=\"A\", ST=\"\", C=VN", container));
  ASSERT_TRUE(request);
  EXPECT_EQ(NameToText(X509_REQ_get_subject_name(request.get()), true), L"CN=A, S=\"\", C=VN");

  EXPECT_EQ(CspCreateCsr(L"CN=\"not closed", container), L"");
  EXPECT_EQ(LogCount("CertStrToName failed. GetLastError= 0x80092023"), 1);
  EXPECT_EQ(CspCreateCsr(L"CN=A, C=VN", L"{no-such-container}"), L"");
  EXPECT_EQ(LogCount("CryptAcquireContext failed. GetLastError= 0x80090016"), 1);

  bed.InjectFailure({.call = "C_GenerateKeyPair", .code = CKR_DEVICE_MEMORY});
  EXPECT_EQ(CspGenerateKeyPair(1024), L"");
  EXPECT_EQ(LogCount("C_GenerateKeyPair failed. rv= 0x00000031"), 1);
  EXPECT_EQ(LogCount("CryptGenKey failed. GetLastError= 0x8009000E"), 1);

  bed.InjectFailure({.call = "C_Sign", .code = CKR_DEVICE_ERROR});
  EXPECT_EQ(CspCreateCsr(L"CN=A, C=VN", container), L"");
  EXPECT_EQ(LogCount("CryptSignAndEncodeCertificate failed. GetLastError= 0x80090020"), 1);
}

TEST_F(KeyPairTest, EverySignatureValueEncodesWhole) {
  // Half of all signatures end in a zero bit; each of these requests must verify all the same.
  const std::wstring container = CspGenerateKeyPair(1024);
  // Twelve different subjects give twelve different signatures, so the chance that none of them
  // ends in a zero bit is 1 in 4096.
  for (int i = 0; i < 12; ++i) {
    const ossl::X509ReqPtr request = DecodeRequest(CspCreateCsr(L"CN=\"Holder " + std::to_wstring(i) + L"\", C=VN", container));
    ASSERT_TRUE(request);
    EXPECT_EQ(X509_REQ_verify(request.get(), X509_REQ_get0_pubkey(request.get())), 1) << i;
  }
}

// What the openssl command says of the request's self-signature: true only for "verify OK".
bool OpensslVerifiesRequest(const std::string& der) {
  const testing_support::TempDir dir;
  const auto file = dir / "request.der";
  testing_support::WriteFile(file, der);
  // The DER is written to a file inside a temporary directory that goes away with dir. The openssl
  // command-line tool reads it, and 2>&1 merges its error output into the captured text.
  const std::string command = "openssl req -inform DER -in '" + file.string() + "' -noout -verify 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  std::string output;
  char buffer[256];
  // Reads the pipe in 256-byte pieces until end of file. Both a zero exit status and the words
  // "verify OK" are needed, so an openssl that cannot run counts as not verified.
  for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, read);
  return pclose(pipe) == 0 && output.find("verify OK") != std::string::npos;
}

// Each subject must make a request that openssl verifies on its own and whose name reads back
// unchanged. The subjects include long Vietnamese organisation names, an 80-letter CN, an OU built
// from two copies of the long name, and characters outside the basic plane.
TEST_F(KeyPairTest, LongAndNonAsciiNamesMakeRequests) {
  // Whatever the holder typed is requested; the authority decides what it accepts.
  const std::wstring longVietnamese =
      L"Công ty Trách nhiệm hữu hạn Thương mại và Dịch vụ Kỹ thuật Số Đông Nam Á Việt Nam";
  const std::wstring subjects[] = {
      L"CN=Nguyễn Thị Ánh Tuyết, O=" + longVietnamese + L", C=VN",
      L"CN=" + std::wstring(80, L'A') + L", O=ABC, C=VN",
      L"CN=" + longVietnamese + L", OU=" + longVietnamese + L" - " + longVietnamese + L", L=Hà Nội, S=Hà Nội, C=VN",
      L"CN=𠀀𠀁 Lê Văn Tám, C=VN",  // characters outside the basic plane
  };
  const std::wstring container = CspGenerateKeyPair(1024);
  ASSERT_FALSE(container.empty());
  for (const std::wstring& subject : subjects) {
    // Prints the subject in UTF-8 with any failure inside this pass of the loop.
    SCOPED_TRACE(WideToUtf8(subject));
    const std::wstring base64 = CspCreateCsr(subject, container);
    ASSERT_FALSE(base64.empty());
    const std::string der = Base64DecodeStd(WideToUtf8(base64));
    EXPECT_TRUE(OpensslVerifiesRequest(der));
    const ossl::X509ReqPtr request = testpki::RequestFromDer(der);
    ASSERT_TRUE(request);
    EXPECT_EQ(NameToText(X509_REQ_get_subject_name(request.get()), true), subject);
  }
  // The count covers the whole test, so zero means every subject was parsed.
  EXPECT_EQ(LogCount("CertStrToName failed"), 0);
}

// Opens a session on a fresh token without logging in, so the provider has to get the user PIN
// through the prompt set with SetUserPinPrompt; prompts counts how often it ran.
class PinPromptTest : public TokenLayerTest {
 protected:
  void SetUp() override {
    token = bed.CreateToken();
    LoadAndOpenSession();
  }
  tokenbed::Token token;
  int prompts = 0;
};

TEST_F(PinPromptTest, TheProviderAsksForThePinWhenTheSessionIsNotLoggedIn) {
  // The lambda captures the fixture by reference: each call bumps prompts and answers the token's
  // real PIN.
  SetUserPinPrompt([&]() -> std::optional<std::wstring> {
    ++prompts;
    return Utf8ToWide(token.userPin);
  });
  EXPECT_FALSE(CspGenerateKeyPair(1024).empty());
  EXPECT_FALSE(CspGenerateKeyPair(1024).empty());
  EXPECT_EQ(prompts, 1);  // the login holds for the second one
}

// Three ways the login can fail (no prompt set, a prompt returning no value, a prompt returning a
// wrong PIN). Each must stop key generation with an empty name and its own CryptAcquireContext
// code, logged once.
TEST_F(PinPromptTest, WithoutALoginNothingIsMade) {
  struct Case {
    const char* name;
    UserPinPrompt prompt;
    const char* logged;
  };
  const Case cases[] = {
      {"no prompt", nullptr, "CryptAcquireContext failed. GetLastError= 0x8010006F"},
      {"cancelled", [] { return std::optional<std::wstring>(); }, "CryptAcquireContext failed. GetLastError= 0x8010006E"},
      {"wrong PIN", [] { return std::optional<std::wstring>(L"wrong"); },
       "CryptAcquireContext failed. GetLastError= 0x8010006B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUserPinPrompt(c.prompt);
    EXPECT_EQ(CspGenerateKeyPair(1024), L"");
    EXPECT_EQ(LogCount(c.logged), 1);
  }
  std::vector<std::wstring> containers;
  // Logging in before reading is needed because private keys are out of sight without a login, and
  // an empty list would then prove nothing.
  P11LoginUser(Utf8ToWide(token.userPin));
  P11ReadPrivateKeyContainers(containers);
  EXPECT_TRUE(containers.empty());
}

// While TokenLock is held in this scope, key generation must fail without calling the prompt. The
// lock is released at the closing brace, before the counts are checked.
TEST_F(PinPromptTest, NoPromptWhileTheCallerHoldsTheTokenLock) {
  SetUserPinPrompt([&]() -> std::optional<std::wstring> {
    ++prompts;
    return Utf8ToWide(token.userPin);
  });
  {
    TokenLock lock;
    EXPECT_EQ(CspGenerateKeyPair(1024), L"");
  }
  EXPECT_EQ(prompts, 0);
  EXPECT_EQ(LogCount("The user PIN is not asked for while the token lock is held"), 1);
}

using SoftwareKeyImportTest = LoggedInTokenTest;

// A 1024-bit software key, exported as PKCS#8 base64, must import as a new container whose name
// replaces the stale value. The imported private key must not be extractable.
TEST_F(SoftwareKeyImportTest, ExportedKeyImportsAsANewContainer) {
  std::wstring pkcs8;
  std::wstring error;
  ASSERT_EQ(CspGenerateSoftwareKeyPkcs8(1024, pkcs8, error), 0);
  std::wstring container = L"stale";
  ASSERT_EQ(CspImportPkcs8Key(pkcs8, container, error), 0);
  ASSERT_FALSE(container.empty());
  const CK_OBJECT_HANDLE privateKey = FindInContainer(CKO_PRIVATE_KEY, container);
  ASSERT_NE(privateKey, CK_INVALID_HANDLE);
  EXPECT_NE(FindInContainer(CKO_PUBLIC_KEY, container), CK_INVALID_HANDLE);
  EXPECT_FALSE(BoolAttribute(privateKey, CKA_EXTRACTABLE));

  // The request made with the imported key carries the software key's public half.
  const std::string der = Base64DecodeAny(pkcs8);
  // d2i_AutoPrivateKey moves the pointer it is given, so a copy of der.data() is passed.
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  const ossl::PKey softwareKey(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size())));
  const ossl::X509ReqPtr request = DecodeRequest(CspCreateCsr(L"CN=\"Imported\", C=VN", container));
  ASSERT_TRUE(request);
  EXPECT_EQ(EVP_PKEY_eq(X509_REQ_get0_pubkey(request.get()), softwareKey.get()), 1);
  EXPECT_EQ(X509_REQ_verify(request.get(), softwareKey.get()), 1);
}

// Four texts must each return 1, leave container empty and set no error: an empty text, a short
// base64 text, text that is not base64, and a valid PKCS#8 P-256 EC key. Afterwards no private-key
// container may be on the token.
TEST_F(SoftwareKeyImportTest, TextsThatHoldNoRsaKeyGiveOneAndNoContainer) {
  const ossl::PKeyCtx ecContext(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* ec = nullptr;
  ASSERT_EQ(EVP_PKEY_keygen_init(ecContext.get()), 1);
  ASSERT_EQ(EVP_PKEY_CTX_set_group_name(ecContext.get(), "P-256"), 1);
  ASSERT_EQ(EVP_PKEY_keygen(ecContext.get(), &ec), 1);
  const ossl::PKey ecKey(ec);
  const std::wstring ecPkcs8 = BinaryToBase64W(testpki::PrivateKeyToPkcs8Der(ecKey.get()));

  for (const std::wstring& text : {std::wstring(L""), std::wstring(L"bm90IGEga2V5"), std::wstring(L"not base64!"), ecPkcs8}) {
    std::wstring container = L"stale";
    std::wstring error;
    EXPECT_EQ(CspImportPkcs8Key(text, container, error), 1);
    EXPECT_EQ(container, L"");
    EXPECT_EQ(error, L"");
  }
  std::vector<std::wstring> containers;
  P11ReadPrivateKeyContainers(containers);
  EXPECT_TRUE(containers.empty());
}

TEST_F(SoftwareKeyImportTest, ARefusedImportLeavesNoHalfKeyPair) {
  const std::wstring pkcs8 = BinaryToBase64W(testpki::PrivateKeyToPkcs8Der(testpki::MakeRsaKey(1024).get()));
  std::wstring container;
  std::wstring error;
  // after = 1 lets the first C_CreateObject pass and fails the second, so one object of the pair
  // already exists when the import is refused with 3. The refusal must leave no private-key
  // container behind.
  bed.InjectFailure({.call = "C_CreateObject", .code = CKR_DEVICE_MEMORY, .after = 1});
  EXPECT_EQ(CspImportPkcs8Key(pkcs8, container, error), 3);
  EXPECT_EQ(container, L"");
  std::vector<std::wstring> containers;
  P11ReadPrivateKeyContainers(containers);
  EXPECT_TRUE(containers.empty());

  P11Logout();
  EXPECT_EQ(CspImportPkcs8Key(pkcs8, container, error), 2);  // no login and no prompt
}

}  // namespace
