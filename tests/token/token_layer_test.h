#pragma once

#include <gtest/gtest.h>

#include <string>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "testbed/token/fixture/token_bed.h"
#include "tests/support/test_settings.h"

// A test of the token layer as the program uses it: a private environment whose "ModulePath" names the
// test-bed module, and a token bed whose tokens the test makes before it loads the module. The module
// is finalised and unloaded, and the PIN prompt removed, when the test ends.
class TokenLayerTest : public ::testing::Test {
 protected:
  TokenLayerTest();
  ~TokenLayerTest() override;

  // P11LoadModule and P11OpenSession, both expected to succeed.
  void LoadAndOpenSession();

  // The day's log so far.
  std::string LogText() const;
  // How often a text occurs in the day's log.
  int LogCount(const std::string& text) const;

  testing_support::TestEnvironment environment;
  tokenbed::TokenBed bed;
};

// One token with the session open and the user logged in.
class LoggedInTokenTest : public TokenLayerTest {
 protected:
  void SetUp() override;

  tokenbed::Token token;
};

// The logged-in token holding one key pair ("kw-a") with its certificate, serial 8A1B2C, whose first byte
// is high: DER puts a 00 byte before it.
class OneCertificateTokenTest : public LoggedInTokenTest {
 protected:
  void SetUp() override;

  std::string onToken;  // the certificate, DER
};

// What a PKCS#1 v1.5 signature made with the key's private half signs (the DigestInfo); empty when the
// signature does not open with the key.
std::string RecoverSignedData(EVP_PKEY* publicKey, const std::string& signature);

// What the openssl program's "pkeyutl -verifyrecover" opens of a PKCS#1 v1.5 signature with the
// certificate's public key: the signed DigestInfo; empty when the signature does not open with it.
std::string OpensslVerifyRecover(const X509* certificate, const std::string& signature);

// Objects written as another PKCS#11 tool writes them: no container names, each certificate with its
// key's CKA_ID. The key pairs of A and B go on first, then the certificates A, C (for a key that is not
// on the token) and B, so that A's objects are the first of each class.
struct UnnamedObjects {
  tokenbed::KeyPairOnToken a;  // each with its certificate
  tokenbed::KeyPairOnToken b;
  ossl::X509Ptr c;
};
UnnamedObjects AddUnnamedObjects(tokenbed::TokenBed& bed, const tokenbed::Token& token);
