// A prepared registration's or re-issue's request sent with sendCsr against the test-bed token and the
// loopback service: the key made or restored, the PKCS#10 request, the key backup, the issued
// certificates installed and reported, and what each way an attempt ends leaves on the token.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include <openssl/objects.h>
#include <openssl/x509.h>

#include "core/base64.h"
#include "core/des3.h"
#include "core/key_backup.h"
#include "core/lang_text.h"
#include "flows/certificate_submission.h"
#include "flows/key_restore.h"
#include "flows/subject_text.h"
#include "platform/text_convert.h"
#include "tests/support/service_keys.h"
#include "tests/sync/sync_fixture.h"

namespace {

using synctest::FailureName;
using synctest::RequestSignatureFailures;
using synctest::SyncTest;

// Password handed to UseServiceKeys in SetUp together with the client key and the certificate
// issued for it.
constexpr char kPassword[] = "client-password";

// The page as the flow sees it: scripted confirmations, recorded messages.
class ScriptedHost : public SubmissionHost {
 public:
  // One recorded call to a Show method. ShowNotice is stored under 'I', so Shown('I', ...) matches
  // a notice's html as well as an information text.
  struct Message {
    char icon;  // 'E'rror, 'I'nformation, 'W'arning
    std::wstring text;
  };

  void ShowError(const std::wstring& text) override { messages.push_back({'E', text}); }
  void ShowInformation(const std::wstring& text) override { messages.push_back({'I', text}); }
  void ShowWarning(const std::wstring& text) override { messages.push_back({'W', text}); }
  void ShowNotice(const std::wstring& html) override { messages.push_back({'I', html}); }
  void SessionLoggedOut() override {}
  void CertificateInstalled() override {}
  // Every confirmation's values are recorded before answering. Scripted answers are used front
  // first, so answers {false, true} refuses the first record, accepts the second, and accepts
  // every later one once the deque is empty.
  bool ConfirmCertificate(const CertificateConfirmation& values) override {
    confirmations.push_back(values);
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Only the last call is remembered: waitOpen is false after an attempt when CloseWait was the
  // last call or neither was called.
  void OpenWait() override { waitOpen = true; }
  void CloseWait() override { waitOpen = false; }
  // Setting pageOpen to false makes the flow end the attempt before any request goes out, as the
  // closed-page test checks.
  bool PageOpen() override { return pageOpen; }

  // Linear search for an exact match of both icon and text; order and repeats among the messages
  // do not matter.
  bool Shown(char icon, const std::wstring& text) const {
    for (const Message& message : messages) {
      if (message.icon == icon && message.text == text) return true;
    }
    return false;
  }

  std::vector<Message> messages;
  std::deque<bool> answers;  // the holder's answers to the confirmations; true when none is left
  std::vector<CertificateConfirmation> confirmations;
  bool waitOpen = false;
  bool pageOpen = true;
};

// With no_name set to 1, OBJ_obj2txt always gives the dotted numeric form, which the first test
// compares with the text of the signature algorithm; anything past 79 characters is cut.
std::string Oid(const ASN1_OBJECT* object) {
  char text[80];
  OBJ_obj2txt(text, sizeof text, object, 1);
  return text;
}

// X509_NAME_oneline gives the slash-separated form, for example "/CN=.../C=VN", truncated to 511
// characters; tests only look for substrings in it.
std::string NameText(const X509_NAME* name) {
  char text[512];
  X509_NAME_oneline(name, text, sizeof text);
  return text;
}

ossl::X509ReqPtr DecodeRequest(const std::wstring& base64) { return testpki::RequestFromDer(Base64DecodeAny(base64)); }

// d2i_AutoPrivateKey works out the key type from the DER itself. On input that does not parse it
// returns null, so the PKey is empty and callers' ASSERT_TRUE catches it.
ossl::PKey KeyOfPkcs8Text(const std::wstring& base64) {
  const std::string der = Base64DecodeAny(base64);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  return ossl::PKey(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size())));
}

class CertificateSubmissionTest : public SyncTest {
 protected:
  // The CA issues a certificate for clientKey, and UseServiceKeys puts key, certificate and
  // password into the environment. The second test removes "ServiceCertificatePath" from it to
  // show that a submission then stops. requestSubject and serviceSubject are both formatted from
  // the same personal fields.
  void SetUp() override {
    StartToken();
    const auto certificate = bed.ca().Issue(clientKey.get(), {{"CN", "service"}});
    testing_support::UseServiceKeys(environment, clientKey.get(), certificate.get(), kPassword);

    fields.customerType = PERSONAL;
    fields.cn = L"Nguyễn Văn A";
    fields.personNumber = L"0123456";
    fields.personIdType = PERSON_ID_CCCD;
    fields.phone = L"0903";
    fields.st = L"Hà Nội";
    fields.c = L"VN";
    submission.endpoint = service.endpoint();
    submission.tokenSerial = Utf8ToWide(token.serial);
    submission.requestType = ISSUE;
    submission.requestSubject = FormatRequestSubject(fields);
    submission.serviceSubject = ToServiceSubject(fields);
    submission.certType = L"PERSONAL";
    submission.profileId = 12;
    submission.requestId = 77;
    submission.sessionId = L"S-77";
    submission.phoneContract = L"0903";
    submission.emailContract = L"a@example.vn";
  }

  // Plain Accepted answers bring back no certificate. Setting issueCertificates makes the loopback
  // service issue one for the request, which is what the install, confirm and report steps need.
  static testsvc::Answer Issuing(ws::TokenWsResponse response = {}) {
    testsvc::Answer answer = testsvc::Answer::Accepted(std::move(response));
    answer.issueCertificates = true;
    return answer;
  }

  // Every call shares the fixture's kept, so a key kept by one attempt is the one the next Submit
  // sends. Passing another KeptRequestKey, as otherPage does, starts without one.
  SubmissionResult Submit(RequestKeyChoice key) {
    return SubmitCertificateRequest(host, submission, std::move(key), kept);
  }

  // The key containers of the token's private keys.
  std::size_t PrivateKeys() const { return KeyContainersOnToken(CKO_PRIVATE_KEY).size(); }

  // EXPECT_GT records a failure when fewer requests arrived. An empty record is then returned
  // instead of indexing out of range, so the caller's checks fail rather than crash.
  ws::CertificateRequest SentRecord(std::size_t index = 0) const {
    const auto sent = Received(ws::Operation::SendCsr);
    EXPECT_GT(sent.size(), index);
    if (sent.size() <= index || sent[index].certificateRequests.empty()) return {};
    return sent[index].certificateRequests.front();
  }

  ossl::PKey clientKey = testpki::MakeRsaKey(2048);
  SubjectFields fields;
  CertificateSubmission submission;
  ScriptedHost host;
  KeptRequestKey kept;
};

TEST_F(CertificateSubmissionTest, APreparedIssueIsRequestedInstalledSignedAndReported) {
  service.Enqueue(ws::Operation::SendCsr, Issuing());
  const SubmissionResult result = Submit(RequestKeyChoice::TokenPair(1024));
  EXPECT_EQ(result.outcome, SubmissionOutcome::Accepted);
  EXPECT_FALSE(host.waitOpen);

  const ws::CertificateRequest sent = SentRecord();
  EXPECT_EQ(sent.type, L"ISSUE");
  EXPECT_EQ(sent.subjectDn, submission.serviceSubject);
  EXPECT_EQ(sent.certType, L"PERSONAL");
  EXPECT_EQ(sent.certificationProfileId, 12);
  EXPECT_EQ(sent.requestId, 77);
  EXPECT_EQ(sent.sessionId, L"S-77");
  EXPECT_EQ(sent.phoneContract, L"0903");
  EXPECT_EQ(sent.emailContract, L"a@example.vn");
  // A key pair made on the token is not backed up: no PKCS#8 text, no encryption key, encryption
  // id 0.
  EXPECT_FALSE(sent.pkcs8PrivateKey);
  EXPECT_FALSE(sent.encryptionKey);
  EXPECT_EQ(sent.encryptionId, 0);

  // The request is signed by its own key with sha1RSA over the form's subject.
  ASSERT_TRUE(sent.csr);
  const ossl::X509ReqPtr request = DecodeRequest(*sent.csr);
  ASSERT_TRUE(request);
  EVP_PKEY* requestKey = X509_REQ_get0_pubkey(request.get());
  EXPECT_EQ(X509_REQ_verify(request.get(), requestKey), 1);
  const X509_ALGOR* algorithm = nullptr;
  X509_REQ_get0_signature(request.get(), nullptr, &algorithm);
  const ASN1_OBJECT* algorithmOid = nullptr;
  X509_ALGOR_get0(&algorithmOid, nullptr, nullptr, algorithm);
  // Compared with the dotted OID, because the no_name flag in Oid never yields a short name.
  EXPECT_EQ(Oid(algorithmOid), "1.3.14.3.2.29");
  const std::string subject = NameText(X509_REQ_get_subject_name(request.get()));
  // Only "Nguy" is searched for, since the rest of the CN is not ASCII and is not written as plain
  // text by X509_NAME_oneline.
  EXPECT_NE(subject.find("/CN=Nguy"), std::string::npos) << subject;
  EXPECT_NE(subject.find("UID=CCCD:0123456"), std::string::npos) << subject;
  EXPECT_NE(subject.find("/C=VN"), std::string::npos) << subject;

  // The holder confirmed the new certificate; it is on the token and certifies the request's key.
  ASSERT_EQ(host.confirmations.size(), 1u);
  EXPECT_EQ(host.confirmations[0].requestType, ISSUE);
  const auto issued = service.certificates().issued();
  ASSERT_EQ(issued.size(), 1u);
  const auto onToken = CertificatesOnToken();
  // Exactly one copy: the issued DER is installed once, not added twice.
  ASSERT_EQ(std::count(onToken.begin(), onToken.end(), issued[0].der), 1);
  const ossl::X509Ptr certificate = testpki::CertificateFromDer(issued[0].der);
  // The installed certificate's public key equals the request's key, so it certifies the key the
  // request was signed with.
  EXPECT_EQ(EVP_PKEY_eq(X509_get0_pubkey(certificate.get()), requestKey), 1);

  // The report carries the request's id and both signatures, which the service verified.
  const auto reports = Received(ws::Operation::SetStatusInfo);
  ASSERT_EQ(reports.size(), 1u);
  ASSERT_EQ(reports[0].certificateRequests.size(), 1u);
  EXPECT_EQ(reports[0].certificateRequests[0].requestId, 77);
  const auto checks = service.certificates().signatureChecks();
  // The service checked two signatures in the status report, and each must be valid; check.member
  // names the failing one.
  ASSERT_EQ(checks.size(), 2u);
  for (const auto& check : checks) EXPECT_TRUE(check.valid) << check.member;
  EXPECT_TRUE(host.Shown('I', LangText(L"58=")));
  // An accepted attempt leaves no key kept for a later one.
  EXPECT_TRUE(kept.empty());
}

// A software key's backup, deciphered with RsaDecryptWithEmbeddedKey, must parse as PKCS#8 and
// equal the public key in the request. An RSA backup is sent with an empty encryptionKey and
// encryptionId 3.
TEST_F(CertificateSubmissionTest, TheBackupDeciphersToTheRequestsKeyAndWithoutServiceCertificateNothingIsSent) {
  service.Enqueue(ws::Operation::SendCsr, testsvc::Answer::Accepted());
  EXPECT_EQ(Submit(RequestKeyChoice::SoftwareKey(1024)).outcome, SubmissionOutcome::Accepted);
  const ws::CertificateRequest sent = SentRecord();
  ASSERT_TRUE(sent.pkcs8PrivateKey && sent.csr);
  const ossl::PKey backedUp = KeyOfPkcs8Text(RsaDecryptWithEmbeddedKey(*sent.pkcs8PrivateKey));
  ASSERT_TRUE(backedUp);
  const ossl::X509ReqPtr request = DecodeRequest(*sent.csr);
  EXPECT_EQ(EVP_PKEY_eq(backedUp.get(), X509_REQ_get0_pubkey(request.get())), 1);
  EXPECT_EQ(sent.encryptionKey, std::wstring());
  EXPECT_EQ(sent.encryptionId, 3);

  // Without the service certificate the backup cannot be enciphered. The attempt stops with
  // message 184 and sendCsr stays at the one request from above, with the token's private key
  // count unchanged.
  environment.Remove("ServiceCertificatePath");
  const std::size_t keys = PrivateKeys();
  EXPECT_EQ(Submit(RequestKeyChoice::SoftwareKey(1024)).outcome, SubmissionOutcome::Stopped);
  EXPECT_TRUE(host.Shown('E', LangText(L"184=")));
  EXPECT_EQ(Received(ws::Operation::SendCsr).size(), 1u) << "nothing sent";
  EXPECT_EQ(PrivateKeys(), keys) << "no key left";
}

// Cases run in order on one token, service and kept key, so sent counts are cumulative and newKeys
// is measured against keysBefore. Traced: size 1000 stops with 0 keys; the drop leaves 1 key,
// kept; the refusal and the accepted answer reuse it, still 1; the last refusal makes a second key
// and removes it, back to 1.
TEST_F(CertificateSubmissionTest, EachEndOfAnAttemptLeavesTheTokenAsItShould) {
  const std::size_t keysBefore = PrivateKeys();
  struct Case {
    const char* name;
    std::function<void()> queue;
    int keySize;
    SubmissionOutcome outcome;
    char icon;
    std::wstring message;
    std::size_t newKeys;  // left on the token
    std::size_t sent;     // sendCsr requests so far
    bool keptForNext;
  };
  const Case cases[] = {
      {"key size 1000", [] {}, 1000, SubmissionOutcome::Stopped, 'E', LangText(L"184="), 0, 0, false},
      {"transport failure", [&] { service.Enqueue(ws::Operation::SendCsr, testsvc::Answer::Drop()); }, 1024,
       SubmissionOutcome::TransportFailure, 'W', LangText(L"277="), 1, 1, true},
      // The page's next attempt sends the key kept above. The service refuses it (a duplicate, say), but
      // the first sending may still bring a certificate: the key stays, kept for the next attempt.
      {"refusal", [&] { service.Enqueue(ws::Operation::SendCsr, testsvc::Answer::Refused(1, L"Refused here")); },
       1024, SubmissionOutcome::Refused, 'E', L"Refused here", 1, 2, true},
      {"answer without certificates", [&] { service.Enqueue(ws::Operation::SendCsr, testsvc::Answer::Accepted()); },
       1024, SubmissionOutcome::Accepted, 0, L"", 1, 3, false},
      // A key made by the attempt whose request was refused goes.
      {"refusal of a new key",
       [&] { service.Enqueue(ws::Operation::SendCsr, testsvc::Answer::Refused(1, L"Refused here")); }, 1024,
       SubmissionOutcome::Refused, 'E', L"Refused here", 1, 4, false},
  };
  std::wstring keptContainer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.messages.clear();
    c.queue();
    const SubmissionResult result = Submit(RequestKeyChoice::TokenPair(c.keySize));
    EXPECT_EQ(result.outcome, c.outcome);
    // Refused(1, ...) in the queue is what makes responseCode 1 here.
    if (c.outcome == SubmissionOutcome::Refused) {
      EXPECT_EQ(result.responseCode, 1);
    }
    // An icon of 0 means the attempt must show no message at all.
    if (c.icon != 0) {
      EXPECT_TRUE(host.Shown(c.icon, c.message));
    } else {
      EXPECT_TRUE(host.messages.empty());
    }
    EXPECT_EQ(PrivateKeys(), keysBefore + c.newKeys);
    EXPECT_EQ(Received(ws::Operation::SendCsr).size(), c.sent);
    EXPECT_EQ(!kept.empty(), c.keptForNext);
  }
  // The refused and the accepted attempts sent the key of the undelivered one; the last made its own.
  const auto sent = Received(ws::Operation::SendCsr);
  ASSERT_EQ(sent.size(), 4u);
  std::vector<ossl::X509ReqPtr> requests;
  for (const auto& request : sent) {
    ASSERT_TRUE(request.certificateRequests[0].csr.has_value());
    requests.push_back(DecodeRequest(*request.certificateRequests[0].csr));
  }
  // Compares the public keys of the ath and bth decoded requests: requests 0 to 2 carry the kept
  // key and request 3 its own.
  const auto sameKey = [&](std::size_t a, std::size_t b) {
    return EVP_PKEY_eq(X509_REQ_get0_pubkey(requests[a].get()), X509_REQ_get0_pubkey(requests[b].get())) == 1;
  };
  EXPECT_TRUE(sameKey(0, 1));
  EXPECT_TRUE(sameKey(0, 2));
  EXPECT_FALSE(sameKey(0, 3));
  // None of the cases queued Issuing, so the service issued nothing.
  EXPECT_TRUE(service.certificates().issued().empty());
}

// The record for "waiting" is issued under request id 77 and placed first in the response; Issuing
// then adds the request's own certificate as issued[1]. With answers {false, true} the first is
// declined and left off the token, the second installed, and a single status report is sent.
TEST_F(CertificateSubmissionTest, TwoRecordsTheFirstCancelledOnlyTheSecondIsInstalledAndReported) {
  // The first record is a certificate for a key the token holds without one.
  const tokenbed::KeyPairOnToken waiting =
      bed.AddKeyPair(token, {.containerName = "waiting", .keyBits = 1024, .withCertificate = false});
  const testsvc::IssuedCertificate other =
      service.certificates().IssueForKey(waiting.key.get(), {{"CN", "Other"}}, 77);
  ws::TokenWsResponse response;
  response.certificateRequests.push_back(testsvc::CertificateDesk::ToAnswer(other));
  service.Enqueue(ws::Operation::SendCsr, Issuing(response));
  host.answers = {false, true};

  EXPECT_EQ(Submit(RequestKeyChoice::TokenPair(1024)).outcome, SubmissionOutcome::Accepted);
  EXPECT_EQ(host.confirmations.size(), 2u);
  const auto issued = service.certificates().issued();
  ASSERT_EQ(issued.size(), 2u);
  const auto onToken = CertificatesOnToken();
  EXPECT_EQ(std::count(onToken.begin(), onToken.end(), other.der), 0);
  EXPECT_EQ(std::count(onToken.begin(), onToken.end(), issued[1].der), 1);
  EXPECT_EQ(Received(ws::Operation::SetStatusInfo).size(), 1u);
}

// An installed certificate stays when its report is lost: the next synchronisation tells the service.
TEST_F(CertificateSubmissionTest, AnUndeliveredReportLeavesTheCertificateAndALaterRegistrationRemovesNothing) {
  // The SetStatusInfo answer is dropped, so the report is lost: message 305 is shown instead of
  // 58, yet the certificate and its new key stay on the token.
  service.Enqueue(ws::Operation::SendCsr, Issuing());
  service.Enqueue(ws::Operation::SetStatusInfo, testsvc::Answer::Drop());
  const std::size_t keysBefore = PrivateKeys();
  EXPECT_EQ(Submit(RequestKeyChoice::TokenPair(1024)).outcome, SubmissionOutcome::Accepted);
  EXPECT_TRUE(host.Shown('E', LangText(L"305=")));
  EXPECT_FALSE(host.Shown('I', LangText(L"58=")));
  const auto issued = service.certificates().issued();
  ASSERT_EQ(issued.size(), 1u);
  EXPECT_EQ(CertificatesOnToken(), (std::vector<std::string>{issued[0].der}));
  EXPECT_EQ(PrivateKeys(), keysBefore + 1);

  // A later registration on another page removes nothing of it.
  KeptRequestKey otherPage;
  // The same host is reused without clearing messages, and a fresh KeptRequestKey stands for the
  // other page; the key and certificate from above must survive, giving two of each.
  service.Enqueue(ws::Operation::SendCsr, Issuing());
  EXPECT_EQ(SubmitCertificateRequest(host, submission, RequestKeyChoice::TokenPair(1024), otherPage).outcome,
            SubmissionOutcome::Accepted);
  EXPECT_EQ(PrivateKeys(), keysBefore + 2);
  EXPECT_EQ(CertificatesOnToken().size(), 2u);
}

// Plain Accepted with only the waiting key's record, so no certificate is issued for the new
// request. With certHashToSign emptied, each of the two names is logged once as NULL, no serial
// lookup is logged, and the report carries no signature.
TEST_F(CertificateSubmissionTest, AnEmptySignerThumbprintIsLoggedAndTheSerialNotTried) {
  const tokenbed::KeyPairOnToken waiting =
      bed.AddKeyPair(token, {.containerName = "waiting", .keyBits = 1024, .withCertificate = false});
  ws::CertificateRequest record =
      testsvc::CertificateDesk::ToAnswer(service.certificates().IssueForKey(waiting.key.get(), {{"CN", "Other"}}, 77));
  record.certHashToSign = L"";
  ws::TokenWsResponse response;
  response.certificateRequests.push_back(record);
  service.Enqueue(ws::Operation::SendCsr, testsvc::Answer::Accepted(response));
  EXPECT_EQ(Submit(RequestKeyChoice::TokenPair(1024)).outcome, SubmissionOutcome::Accepted);
  EXPECT_EQ(LogCount("certHashToSign {GXN} is NULL"), 1);
  EXPECT_EQ(LogCount("certHashToSign {HDDT} is NULL"), 1);
  EXPECT_EQ(LogCount("Not found certSN"), 0);
  const auto reports = Received(ws::Operation::SetStatusInfo);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_FALSE(reports[0].certificateRequests[0].signature);
}

// The page is already closed, so the flow stops before anything is sent and the token keeps its
// key count.
TEST_F(CertificateSubmissionTest, AClosedPageEndsTheAttemptBeforeItsRequestAndLeavesNoKey) {
  host.pageOpen = false;
  const std::size_t keysBefore = PrivateKeys();
  EXPECT_EQ(Submit(RequestKeyChoice::TokenPair(1024)).outcome, SubmissionOutcome::Stopped);
  EXPECT_TRUE(Received(ws::Operation::SendCsr).empty());
  EXPECT_EQ(PrivateKeys(), keysBefore);
}

// A request the token fails to sign is not sent, and the key made for it goes, also where the failing
// call took effect first; the next attempt on the same session is signed and sent.
TEST_F(CertificateSubmissionTest, ARequestTheTokenFailsToSignIsNotSentAndLeavesNoKey) {
  // Each failure is injected before one Submit and cleared right after, so the next case and the
  // final attempt run on an untouched token. The final count of 1 sendCsr request shows that no
  // failed attempt sent anything.
  const std::size_t keysBefore = PrivateKeys();
  for (const tokenbed::InjectedFailure& failure : RequestSignatureFailures()) {
    SCOPED_TRACE(FailureName(failure));
    host.messages.clear();
    bed.InjectFailure(failure);

    const SubmissionResult result = Submit(RequestKeyChoice::TokenPair(1024));
    bed.ClearFailures();

    EXPECT_EQ(result.outcome, SubmissionOutcome::Stopped);
    EXPECT_TRUE(host.Shown('E', LangText(L"184=")));
    EXPECT_EQ(PrivateKeys(), keysBefore);
    EXPECT_TRUE(kept.empty());
  }
  EXPECT_TRUE(Received(ws::Operation::SendCsr).empty());
  service.Enqueue(ws::Operation::SendCsr, testsvc::Answer::Accepted());
  EXPECT_EQ(Submit(RequestKeyChoice::TokenPair(1024)).outcome, SubmissionOutcome::Accepted);
  EXPECT_EQ(Received(ws::Operation::SendCsr).size(), 1u);
}

// The service's key backups of a re-issue, made here as the service makes them.
class KeyRestoreTest : public CertificateSubmissionTest {
 protected:
  // Base64 of the restored key's PKCS#8 DER, as wide text, which is what both backup forms wrap.
  std::wstring Pkcs8Text() const {
    return Utf8ToWide(Base64EncodeStd(testpki::PrivateKeyToPkcs8Der(restoredKey.get())));
  }
  // encryptionId 3: enciphered to the client's key.
  std::wstring RsaBackup() const { return RsaEncryptWithServerCert(Pkcs8Text()); }
  // encryptionId 1: triple-DES with the first 16 characters of a base64 text the client deciphers.
  std::pair<std::wstring, std::wstring> TdesBackup() const {
    // A 21-byte text base64-encodes to 28 characters, so its first 16 are there for Des3SetKey2 as
    // two 8-byte halves.
    const std::string keyText = Base64EncodeStd("sixteen+ random bytes");
    std::string data = testpki::PrivateKeyToPkcs8Der(restoredKey.get());
    // The pad is always 1 to 8 bytes of its own value. A 630-byte DER gets 2 bytes of 2; a length
    // already a multiple of 8 gets a full block of 8.
    const std::size_t pad = 8 - data.size() % 8;
    data.append(pad, static_cast<char>(pad));
    Des3Schedule schedule;
    const auto* key = reinterpret_cast<const unsigned char*>(keyText.data());
    EXPECT_TRUE(Des3SetKey2(schedule, key, key + 8));
    EXPECT_TRUE(Des3EcbCryptBuffer(schedule, data, 0));
    // Returns the enciphered key as base64 together with the DES key text enciphered with
    // RsaEncryptWithServerCert, as the encryptionKey.
    return {Utf8ToWide(Base64EncodeStd(data)), RsaEncryptWithServerCert(Utf8ToWide(keyText))};
  }

  ossl::PKey restoredKey = testpki::MakeRsaKey(1024);
};

// Blanks around an RSA backup do not stop it opening. Id 2, a DES key that does not decipher,
// undecipherable RSA text and an empty backup all give no value. Each opened text must parse to
// restoredKey.
TEST_F(KeyRestoreTest, BackupsOpenByTheirCipherAndOthersNot) {
  const auto [tdesBackup, tdesKey] = TdesBackup();
  const struct {
    const char* name;
    std::wstring backup;
    int encryptionId;
    std::wstring encryptionKey;
    bool opens;
  } cases[] = {
      {"RSA, id 3, with blanks around", L"\r\n" + RsaBackup() + L"  ", 3, L"", true},
      {"triple-DES, id 1", tdesBackup, 1, tdesKey, true},
      {"id 2", RsaBackup(), 2, L"", false},
      {"id 1 with a key that does not decipher", tdesBackup, 1, L"bm90IGNpcGhlcmVk", false},
      {"id 3 that does not decipher", L"bm90IGNpcGhlcmVk", 3, L"", false},
      {"empty", L"", 3, L"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<SecretText> opened = OpenKeyBackup(c.backup, c.encryptionId, c.encryptionKey);
    ASSERT_EQ(opened.has_value(), c.opens);
    if (c.opens) {
      const ossl::PKey key = KeyOfPkcs8Text(opened->str());
      ASSERT_TRUE(key);
      EXPECT_EQ(EVP_PKEY_eq(key.get(), restoredKey.get()), 1);
    }
  }
}

// A re-issue with the key restored from an RSA backup must request that same key. The backup is
// sent again with id 3 and deciphers to the restored key; the holder is asked to confirm a
// REISSUE.
TEST_F(KeyRestoreTest, ARestoredKeyIsRequestedAndItsBackupSentEncipheredAnew) {
  submission.requestType = REISSUE;
  service.Enqueue(ws::Operation::SendCsr, Issuing());
  std::optional<SecretText> opened = OpenKeyBackup(RsaBackup(), 3, L"");
  ASSERT_TRUE(opened);
  EXPECT_EQ(Submit(RequestKeyChoice::Restored(std::move(*opened), true)).outcome, SubmissionOutcome::Accepted);
  const ws::CertificateRequest sent = SentRecord();
  EXPECT_EQ(sent.type, L"REISSUE");
  const ossl::X509ReqPtr request = DecodeRequest(sent.csr.value_or(L""));
  ASSERT_TRUE(request);
  EXPECT_EQ(EVP_PKEY_eq(X509_REQ_get0_pubkey(request.get()), restoredKey.get()), 1);
  ASSERT_TRUE(sent.pkcs8PrivateKey);
  const ossl::PKey backedUp = KeyOfPkcs8Text(RsaDecryptWithEmbeddedKey(*sent.pkcs8PrivateKey));
  ASSERT_TRUE(backedUp);
  EXPECT_EQ(EVP_PKEY_eq(backedUp.get(), restoredKey.get()), 1) << "the service's copy opens to the restored key";
  EXPECT_EQ(sent.encryptionId, 3);
  EXPECT_EQ(host.confirmations.at(0).requestType, REISSUE);
}

}  // namespace
