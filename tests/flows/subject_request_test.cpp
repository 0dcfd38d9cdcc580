/*
 * Runs a subject built from pasted text through a real request. The test generates a key pair on
 * the logged-in token and creates the request from FormatRequestSubject. It then decodes the
 * base64 into DER, lets the openssl program verify the self-signature, and parses the subject with
 * OpenSSL to count its attributes and read their values.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <openssl/objects.h>
#include <openssl/x509.h>

#include <vector>

#include "core/base64.h"
#include "flows/subject_text.h"
#include "platform/text_convert.h"
#include "testbed/pki/test_pki.h"
#include "tests/support/temp_dir.h"
#include "tests/token/token_layer_test.h"
#include "token/csp_keys.h"
#include "token/csp_request.h"

namespace {

// Whether the openssl program verifies the request's self-signature.
bool OpensslVerifiesRequest(const std::string& der) {
  // The temporary directory holds both the request and the printed subject. Writing the subject
  // with -out keeps it out of the test output.
  const testing_support::TempDir dir;
  const std::string requestPath = (dir / "request.der").string();
  testing_support::WriteFile(requestPath, der);
  std::vector<std::string> arguments{"openssl", "req", "-inform", "DER", "-in", requestPath, "-verify", "-noout",
                                     "-subject", "-out", (dir / "subject.txt").string()};
  // execvp-style argv needs mutable char pointers ending in nullptr. They point into arguments,
  // which outlives the spawn.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  // If the program cannot be started, the result counts as not verified, so the test fails rather
  // than skips.
  if (posix_spawnp(&child, "openssl", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // True only for a normal exit with status 0 from the child it started.
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each lookup starts after the previous index and returns -1 when no entry with that nid is left.
// The raw bytes are copied without any conversion of their encoding.
std::vector<std::string> ValuesOf(const X509_NAME* name, int nid) {
  std::vector<std::string> values;
  for (int i = X509_NAME_get_index_by_NID(name, nid, -1); i >= 0; i = X509_NAME_get_index_by_NID(name, nid, i)) {
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, i));
    values.emplace_back(reinterpret_cast<const char*>(ASN1_STRING_get0_data(data)), ASN1_STRING_length(data));
  }
  return values;
}

using SubjectRequestTest = LoggedInTokenTest;

// Quotes and keys pasted into the form stay inside their values: the signed request carries the
// attributes of the form and no others, and the service text the values unchanged.
TEST_F(SubjectRequestTest, PastedQuotesAndKeysAddNoAttributes) {
  SubscriberForm form;
  form.customerType = PERSONAL;
  form.rows = {L"A", L"1\", OU=\"X", L"a@b.vn\", OU=\"X", L"", L"Q1 S=HN"};
  form.province = L"HN";
  form.personIdType = PERSON_ID_CMND;
  const SubjectFields fields = SubjectFieldsFromForm(form);
  ASSERT_EQ(CheckSubjectFields(fields), SubjectRefusal::None);

  // An empty container name means the key pair was not made.
  const std::wstring container = CspGenerateKeyPair(1024);
  ASSERT_FALSE(container.empty());
  const std::wstring request = CspCreateCsr(FormatRequestSubject(fields), container);
  ASSERT_FALSE(request.empty());
  const std::string der = Base64DecodeStd(WideToUtf8(request));
  EXPECT_TRUE(OpensslVerifiesRequest(der));

  const ossl::X509ReqPtr parsed = testpki::RequestFromDer(der);
  ASSERT_TRUE(parsed);
  const X509_NAME* name = X509_REQ_get_subject_name(parsed.get());
  // Six entries (CN, UID, E, L, ST and C): neither pasted 'OU="X' turns into an attribute.
  EXPECT_EQ(X509_NAME_entry_count(name), 6);
  EXPECT_EQ(ValuesOf(name, NID_pkcs9_emailAddress), std::vector<std::string>{"a@b.vn\", OU=\"X"});
  EXPECT_TRUE(ValuesOf(name, NID_organizationalUnitName).empty());
  // The person number keeps its pasted quotes, loses its blank, and gains the CMND prefix.
  EXPECT_EQ(ValuesOf(name, NID_userId), std::vector<std::string>{"CMND:1\",OU=\"X"});
  EXPECT_EQ(ValuesOf(name, NID_localityName), std::vector<std::string>{"Q1 S=HN"});
  EXPECT_EQ(ValuesOf(name, NID_stateOrProvinceName), std::vector<std::string>{"HN"});

  // In the service text the pasted quotes are doubled and the commas escaped, so every pasted key
  // stays inside its value.
  EXPECT_EQ(WideToUtf8(ToServiceSubject(fields)),
            "CN=A, 0.9.2342.19200300.100.1.1=CMND:1\"\"\\,OU=\"\"X, E=a@b.vn\"\"\\, OU=\"\"X, L=Q1 S=HN, ST=HN, C=VN");
}

}  // namespace
