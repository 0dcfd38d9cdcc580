/*
 * Implements the shared token fixtures and signature helpers. TokenLayerTest names the test-bed
 * module in its constructor, before any SetUp, and its destructor removes the PIN prompt, then
 * finalises and unloads the module. LoggedInTokenTest creates a token, loads the module, opens a
 * session and logs the user in, in that order. OneCertificateTokenTest then adds the "kw-a" key
 * pair. RecoverSignedData recovers the DigestInfo in process, and OpensslVerifyRecover does it
 * through the openssl program as a separate check.
 */
#include "tests/token/token_layer_test.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/rsa.h>

#include "core/log.h"
#include "platform/openssl_handles.h"
#include "platform/text_convert.h"
#include "token/p11_pin.h"
#include "token/p11_session.h"
#include "token/user_pin_prompt.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_log.h"

// The module path is set here so that it is in place before any test loads the module.
TokenLayerTest::TokenLayerTest() { tokenbed::TokenBed::UseModule(environment); }

TokenLayerTest::~TokenLayerTest() {
  SetUserPinPrompt({});
  P11Finalize();
  P11UnloadModule();
}

void TokenLayerTest::LoadAndOpenSession() {
  // P11LoadModule reports success as 1, P11OpenSession as 0.
  ASSERT_EQ(P11LoadModule(), 1);
  ASSERT_EQ(P11OpenSession(), 0);
}

std::string TokenLayerTest::LogText() const { return testing_support::TodayLogText(); }

int TokenLayerTest::LogCount(const std::string& text) const { return testing_support::CountInLog(text); }

void LoggedInTokenTest::SetUp() {
  // The token is created before the module loads, as the fixture contract requires.
  token = bed.CreateToken();
  LoadAndOpenSession();
  ASSERT_EQ(P11LoginUser(Utf8ToWide(token.userPin)), CKR_OK);
}

void OneCertificateTokenTest::SetUp() {
  LoggedInTokenTest::SetUp();
  onToken = testpki::ToDer(
      bed.AddKeyPair(token, {.certificateSerialHex = "8A1B2C", .containerName = "kw-a", .keyBits = 1024}).certificate.get());
}

std::string RecoverSignedData(EVP_PKEY* publicKey, const std::string& signature) {
  const ossl::PKeyCtx ctx(EVP_PKEY_CTX_new(publicKey, nullptr));
  // The buffer is sized to the key's size, the most a recovery can return, and is shrunk to the
  // recovered length afterwards.
  std::string data(static_cast<std::size_t>(EVP_PKEY_get_size(publicKey)), '\0');
  std::size_t length = data.size();
  // Any failing step (context, init, padding, recovery) gives an empty string, which matches no
  // DigestInfo.
  if (!ctx || EVP_PKEY_verify_recover_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_verify_recover(ctx.get(), reinterpret_cast<unsigned char*>(data.data()), &length,
                              reinterpret_cast<const unsigned char*>(signature.data()), signature.size()) != 1) {
    return {};
  }
  data.resize(length);
  return data;
}

std::string OpensslVerifyRecover(const X509* certificate, const std::string& signature) {
  const testing_support::TempDir dir;
  const std::string certificatePath = (dir / "certificate.pem").string();
  const std::string signaturePath = (dir / "signature.bin").string();
  const std::string recoveredPath = (dir / "recovered.bin").string();
  testing_support::WriteFile(certificatePath, testpki::ToPem(certificate));
  testing_support::WriteFile(signaturePath, signature);
  std::vector<std::string> arguments{"openssl", "pkeyutl", "-verifyrecover", "-certin", "-inkey", certificatePath,
                                     "-in",     signaturePath, "-out", recoveredPath};
  std::vector<char*> argv;
  // argv points into the strings of arguments, so those strings must outlive the spawn; the null
  // entry ends the list.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  // posix_spawnp looks openssl up on PATH and passes on this process's environment. A spawn
  // failure, an abnormal exit or a nonzero status gives an empty string.
  if (posix_spawnp(&child, "openssl", nullptr, nullptr, argv.data(), environ) != 0) return {};
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return testing_support::ReadFile(recoveredPath);
}

UnnamedObjects AddUnnamedObjects(tokenbed::TokenBed& bed, const tokenbed::Token& token) {
  // Fixed serials keep the three certificates apart.
  const auto issue = [&](EVP_PKEY* key, const std::string& commonName, const std::string& serialHex) {
    testpki::CertificateOptions options;
    options.serialHex = serialHex;
    return bed.ca().Issue(key, {{"CN", commonName}}, options);
  };
  UnnamedObjects objects;
  // Key pairs with neither certificate nor container name; the certificates are issued afterwards
  // for their keys.
  objects.a = bed.AddKeyPair(token, {.keyBits = 1024, .withCertificate = false});
  objects.b = bed.AddKeyPair(token, {.keyBits = 1024, .withCertificate = false});
  objects.a.certificate = issue(objects.a.key.get(), "Unnamed A", "0A01");
  objects.b.certificate = issue(objects.b.key.get(), "Unnamed B", "0B02");
  const ossl::PKey elsewhere = testpki::MakeRsaKey(1024);
  objects.c = issue(elsewhere.get(), "Unnamed C", "0C03");
  // Certificates go on in the order A, C, B. A and B carry their key's CKA_ID, and C has no
  // matching key.
  bed.AddCertificate(token, objects.a.certificate.get(), {.id = objects.a.id});
  bed.AddCertificate(token, objects.c.get());
  bed.AddCertificate(token, objects.b.certificate.get(), {.id = objects.b.id});
  return objects;
}
