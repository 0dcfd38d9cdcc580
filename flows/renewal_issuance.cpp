/*
 * Runs a certificate renewal of one of two kinds. In a prepared renewal, the subject comes from
 * the service's values and the old certificate signs a prepared hash. In a compensation, the
 * subject comes from the token's certificate being renewed, after a PIN login. Each run checks the
 * subject, makes a request key, creates the CSR and fills a request record. SendAndInstall then
 * sends the record, settles the key from the answer and installs what comes back. Run fields are
 * filled as the steps pass, so a stopped run still returns what it reached. Guarded turns any
 * exception into a stop.
 */
#include "flows/renewal_issuance.h"

#include <exception>
#include <optional>
#include <utility>

#include <p11-kit/pkcs11.h>

#include "core/lang_format.h"
#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "core/log.h"
#include "flows/certificate_subject.h"
#include "flows/hash_signer.h"
#include "flows/status_report.h"
#include "flows/token_certificates.h"
#include "platform/text_convert.h"
#include "token/certificate_facts.h"
#include "token/key_container.h"
#include "token/p11_session.h"
#include "token/pin_gate.h"
#include "token/token_lock.h"
#include "token/token_serial_text.h"

namespace {

// Shows a stop's message and closes the wait window; the page enables its button again.
RenewalRunEnd Stop(RenewalHost& host, const std::wstring& text) {
  // The wait window is closed before the error shows.
  host.CloseWaitWindow();
  host.ShowError(text);
  return RenewalRunEnd::StayOpen;
}

// The prepared hash signed by the certificate being replaced, still on the token, named by its
// thumbprint alone when the service sent one, else by its serial among the service's CAs. Empty when
// there is no hash, no such certificate, or it could not be signed.
std::string SignPreparedHash(const PreparedRenewalInputs& inputs) {
  // Without a hash, the record simply goes without a signature; the run continues.
  if (inputs.hashList.empty()) {
    WriteLog("hashList {DDK} is NULL");
    return {};
  }
  // The key step asks for the PIN too when the session is not logged in; the signature needs it first.
  if (!ProviderContext::Acquire()) {
    WriteLog("No user login for signing the hash {DDK}");
    return {};
  }
  // The issuers are passed as a lambda, so serviceCas is read only when the naming needs it.
  const CertContextPtr signer =
      HashSigner({inputs.oldThumbprint, inputs.oldSerial}, [&inputs] { return inputs.serviceCas; });
  return signer ? SignHashWith(*signer, WideToUtf8(inputs.hashList)) : std::string();
}

RequestKeyChoice PreparedKeyChoice(const PreparedRenewalInputs& inputs) {
  // No new pair reuses the old container; a new pair with backupKey is a software key; otherwise
  // the pair is made on the token.
  RequestKeyChoice choice = !inputs.newKeyPair ? RequestKeyChoice::Existing(inputs.oldContainer)
                            : inputs.backupKey ? RequestKeyChoice::SoftwareKey(inputs.keySize)
                                               : RequestKeyChoice::TokenPair(inputs.keySize);
  choice.request = {.requestType = inputs.requestType, .requestId = inputs.requestId, .sessionId = inputs.sessionId};
  return choice;
}

RequestKeyChoice CompensationKeyChoice(const CompensationInputs& inputs, const std::wstring& renewedContainer) {
  // A compensation never makes a software key; without a new pair it reuses the renewed
  // certificate's container.
  RequestKeyChoice choice = inputs.newKeyPair ? RequestKeyChoice::TokenPair(inputs.keySize)
                                              : RequestKeyChoice::Existing(renewedContainer);
  choice.request = {.requestType = COMPENSATION, .requestId = inputs.requestId, .sessionId = inputs.sessionId};
  return choice;
}

// The replaced certificate goes when the request asks for it and names its serial.
ReplacedCertificate Replaced(const std::wstring& thumbprint, const std::wstring& serial, bool deleteOldCert) {
  // With deleteOldCert set but an empty serial, the old certificate is kept.
  return ReplacedCertificate{thumbprint, serial, deleteOldCert && !serial.empty()};
}

// sendCsr and what its answer leads to. The key is settled here: kept with an accepted request, kept
// for the page's next run when the request's fate is unknown, removed after a refusal.
RenewalRunEnd SendAndInstall(ws::ServiceContext& service, RenewalHost& host, RequestKey& key,
                             ws::CertificateRequest record, const InstallationOptions& installation,
                             bool closeWaitOnAnswer) {
  ws::TokenWsRequest request;
  request.certificateRequests.push_back(std::move(record));
  key.Sending();
  const ws::CallResult result =
      service.Call(ws::Operation::SendCsr, request, ws::Reporting{.logFailure = true, .showRefusal = false});
  // The prepared run closes the wait window here as soon as an answer arrives; every branch below
  // closes it again as well.
  if (closeWaitOnAnswer) host.CloseWaitWindow();
  // A missing response without a failure keeps the key but shows no warning.
  if (result.failed() || !result.response) {
    key.KeepForNextAttempt();
    host.CloseWaitWindow();
    if (result.failed()) host.ShowWarning(LangText(L"279="));
    return RenewalRunEnd::StayOpen;
  }
  if (result.refused()) {
    // A refusal removes the key and shows the service's own message.
    key.Remove();
    host.CloseWaitWindow();
    ShowServiceRefusal(host, *result.response);
    return RenewalRunEnd::CloseRefused;
  }
  key.KeepForRequest();
  // The key stays with the request even when the installation does not finish.
  const bool finished = InstallIssuedCertificates(service, host, result.response->certificateRequests, installation);
  host.CloseWaitWindow();
  return finished ? RenewalRunEnd::Done : RenewalRunEnd::StayOpen;
}

void IssuePrepared(const PreparedRenewalInputs& inputs, RenewalHost& host, KeptRequestKey& kept,
                   PreparedRenewalRun& run) {
  PreparedSubject prepared;
  prepared.customerType = inputs.customerType;
  prepared.values = inputs.values;
  prepared.country = inputs.country;
  prepared.personIdType = inputs.personIdType;
  prepared.orgIdType = inputs.orgIdType;
  // The prepared values go through the same form-to-fields path the subscriber form uses.
  const SubjectFields fields = SubjectFieldsFromForm(FormFromPrepared(prepared));
  switch (CheckSubjectFields(fields)) {
    case SubjectRefusal::MissingField:
      run.end = Stop(host, LangText(kMissingFieldKey));
      return;
    case SubjectRefusal::BadCountry:
      run.end = Stop(host, LangText(kBadCountryKey));
      return;
    case SubjectRefusal::None:
      break;
  }
  const std::wstring subject = FormatRequestSubject(fields);
  run.requestInfo = RequestInfoFromSubjectFields(fields);

  host.OpenWaitWindow();
  // The hash is signed before the request key is made; an empty signature does not stop the run.
  const std::string preparedHashSignature = SignPreparedHash(inputs);
  RequestKeyResult made = MakeRequestKey(PreparedKeyChoice(inputs), kept);
  if (!made.key) {
    run.end = Stop(host, made.failure);
    return;
  }
  RequestKey& key = *made.key;
  // An empty CSR stops the run with "184=".
  run.csr = key.CreateCsr(subject);
  if (run.csr.empty()) {
    run.end = Stop(host, LangText(L"184="));
    return;
  }
  run.serviceSubject = ToQuotedServiceSubject(fields);

  ws::CertificateRequest record;
  if (!preparedHashSignature.empty()) record.signature = Utf8ToWide(preparedHashSignature);
  record.subjectDn = run.serviceSubject;
  record.csr = run.csr;
  key.AddBackupTo(record);
  record.certType = inputs.certType;
  record.oldSerialNumber = inputs.oldSerial;
  record.requestId = inputs.requestId;
  record.certificationProfileId = inputs.profileId;
  record.type = RequestTypeToText(inputs.requestType);
  record.sessionId = inputs.sessionId;

  InstallationOptions installation;
  installation.requestType = inputs.requestType;
  installation.holderChecks = true;
  // Only a prepared renewal signs documents with the named signer; a compensation never does.
  installation.signing = DocumentSigning::ByNamedSigner;
  installation.replaced = Replaced(inputs.oldThumbprint, inputs.oldSerial, inputs.deleteOldCert);
  installation.requestId = inputs.requestId;
  installation.showReportFailure = true;

  // The service is bound to the token serial given in the inputs.
  ws::ServiceContext service(inputs.endpoint, inputs.tokenSerial);
  run.end = SendAndInstall(service, host, key, std::move(record), installation, true);
}

// The token's serial, then the PIN's length, then a login with it after a log-out; nothing when the
// run may go on, else the message shown.
std::optional<RenewalRunEnd> LogIn(const SecretText& pin, RenewalHost& host, std::wstring& tokenSerial) {
  // The gate result is declared outside the block, so the token lock is released before any
  // message shows.
  PinGateResult gate;
  {
    TokenLock lock;
    CK_TOKEN_INFO info{};
    if (P11GetTokenInfo(&info) != 1) return Stop(host, LangText(L"50="));
    tokenSerial = TokenSerialText(info.serialNumber);
    // With limits 6..10, a 4-character PIN shows the bounds warning and keeps the page open,
    // before any log-out.
    if (pin.str().size() < info.ulMinPinLen || pin.str().size() > info.ulMaxPinLen) {
      host.ShowWarning(LangFormat(lang_format::kPinLengthBounds, info.ulMinPinLen, info.ulMaxPinLen));
      return RenewalRunEnd::StayOpen;
    }
    // The session is logged out before the check, so the login always starts from scratch.
    P11Logout();
    gate = CheckPinAndLogIn(pin.str());
  }
  if (gate.outcome == PinGateResult::Outcome::kPassed) return std::nullopt;
  // Every failed gate is reported to the host as a logged-out session.
  host.SessionLoggedOut();
  switch (gate.outcome) {
    case PinGateResult::Outcome::kLocked:
      // A locked token shows a notice and does not go through Stop.
      host.ShowNotice(LangText(L"53="));
      return RenewalRunEnd::StayOpen;
    case PinGateResult::Outcome::kWrongPin:
      // Two tries left show the "54=" text followed by "2".
      return Stop(host, LangText(L"54=") + std::to_wstring(gate.triesLeft));
    case PinGateResult::Outcome::kNoTokenInfo:
      return Stop(host, LangText(L"50="));
    case PinGateResult::Outcome::kTokenRemoved:
      return Stop(host, LangText(L"833="));
    default:
      // The tries could not be read: the login failed all the same.
      return Stop(host, LangText(L"54="));
  }
}

void IssueCompensation(const CompensationInputs& inputs, RenewalHost& host, KeptRequestKey& kept,
                       CompensationRun& run) {
  // The login also fills run.tokenSerial, which the service call below uses.
  if (const auto stopped = LogIn(inputs.pin, host, run.tokenSerial)) {
    run.end = *stopped;
    return;
  }
  // A failed read is a failure, never a certificate missing.
  const std::optional<std::vector<TokenCertificate>> onToken = ReadCompleteTokenCertificateList();
  if (!onToken) {
    WriteLog("The certificate to renew is not known: the token's certificates could not be read");
    run.end = Stop(host, LangText(L"184="));
    return;
  }
  // The certificate is looked up on the token only: the key it is renewed with must be there.
  const TokenCertificate* renewed =
      CertificateMeant(*onToken, {inputs.thumbprint, inputs.oldSerial}, [&inputs] { return inputs.serviceCas; });
  if (renewed == nullptr) {
    WriteLog("The certificate to renew is not on the token");
    return;
  }
  const CertificateFacts facts = ReadCertificateFacts(*renewed->certificate);
  if (facts.subjectText.empty()) {
    run.end = Stop(host, LangText(L"202="));
    return;
  }
  // The customer type is inferred from the certificate; for an enterprise certificate, the request
  // info drops cn.
  const CustomerType customerType = facts.InferredCustomerType();
  run.requestInfo = RequestInfoFromCertificate(facts, customerType);
  if (customerType == ENTERPRISE) run.requestInfo.cn.clear();
  run.customerType = CustomerTypeToText(customerType);

  host.OpenWaitWindow();
  RequestKeyResult made = MakeRequestKey(CompensationKeyChoice(inputs, renewed->containerName), kept);
  if (!made.key) {
    run.end = Stop(host, made.failure);
    return;
  }
  RequestKey& key = *made.key;
  run.csr = key.CreateCsr(facts.subjectText);
  if (run.csr.empty()) {
    run.end = Stop(host, LangText(L"184="));
    return;
  }
  // The CSR uses facts.subjectText, while the service is sent a subject built from the
  // certificate's own subject name.
  run.serviceSubject = CompensationServiceSubject(X509_get_subject_name(renewed->certificate->x509()));

  ws::CertificateRequest record;
  record.subjectDn = run.serviceSubject;
  record.csr = run.csr;
  // A compensation sends encryptionId 0 and no key backup.
  record.encryptionId = 0;
  record.certType = run.customerType;
  record.oldSerialNumber = inputs.oldSerial;
  record.requestId = inputs.requestId;
  record.certificationProfileId = inputs.profileId;
  record.type = RequestTypeToText(COMPENSATION);
  record.sessionId = inputs.sessionId;

  InstallationOptions installation;
  installation.requestType = COMPENSATION;
  installation.holderChecks = false;
  installation.signing = DocumentSigning::Never;
  installation.replaced = Replaced(inputs.thumbprint, inputs.oldSerial, inputs.deleteOldCert);
  installation.requestId = inputs.requestId;
  installation.showReportFailure = true;

  ws::ServiceContext service(inputs.endpoint, run.tokenSerial);
  run.end = SendAndInstall(service, host, key, std::move(record), installation, false);
  // A refusal leaves the prompt open: the holder may try again.
  if (run.end == RenewalRunEnd::CloseRefused) run.end = RenewalRunEnd::StayOpen;
}

// A run that throws stops with "184=" and leaves the page open.
template <class Run, class Work>
Run Guarded(RenewalHost& host, Work work) {
  // The run is default-constructed, so fields set before an exception survive into the stopped
  // result.
  Run run;
  try {
    work(run);
  } catch (const std::exception& e) {
    WriteLog("Renewal ended: %s", e.what());
    run.end = Stop(host, LangText(L"184="));
  }
  return run;
}

}  // namespace

PreparedRenewalRun IssuePreparedRenewal(const PreparedRenewalInputs& inputs, RenewalHost& host, KeptRequestKey& kept) {
  // The lambda captures by reference and fills the run that Guarded returns by value.
  return Guarded<PreparedRenewalRun>(host, [&](PreparedRenewalRun& run) { IssuePrepared(inputs, host, kept, run); });
}

CompensationRun IssueCompensationRenewal(const CompensationInputs& inputs, RenewalHost& host, KeptRequestKey& kept) {
  return Guarded<CompensationRun>(host, [&](CompensationRun& run) { IssueCompensation(inputs, host, kept, run); });
}
