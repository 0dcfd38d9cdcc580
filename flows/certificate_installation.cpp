#include "flows/certificate_installation.h"

#include <new>
#include <optional>

#include "core/lang_text.h"
#include "core/log.h"
#include "flows/certificate_meant.h"
#include "flows/delivered_certificate.h"
#include "flows/hash_list_signing.h"
#include "flows/status_report.h"
#include "flows/token_certificates.h"
#include "token/cert_install.h"
#include "token/cert_names.h"
#include "token/cert_text.h"
#include "token/certificate_keys.h"

namespace {

// The issuer meant where the service names a certificate by serial alone in an installation: the
// delivered certificate's, by its exact name.
IssuersMeantSource DeliveredIssuer(const CertContext& delivered) {
  return [&delivered] { return IssuersMeant::IssuerOf(delivered.x509()); };
}

// Read after the report was accepted, when the new certificate is on the token too: it is never taken
// for the one it replaces, also when it keeps the old serial number. The replaced certificate is the one
// the caller names (certificate_meant.h), by serial among the new certificate's issuer's. Nothing when
// the token's certificates could not all be read, or when the name does not tell which certificate is
// meant: none goes then.
std::optional<CertContextPtr> FindReplacedCertificate(const ReplacedCertificate& replaced,
                                                      const CertContext& delivered) {
  if (!replaced.remove || (replaced.thumbprint.empty() && replaced.serial.empty())) return std::nullopt;
  std::optional<std::vector<TokenCertificate>> onToken = ReadCompleteTokenCertificateList();
  if (!onToken) {
    WriteLog("The replaced certificate stays: the token's certificates could not be read");
    return std::nullopt;
  }
  std::erase_if(*onToken,
                [&delivered](const TokenCertificate& entry) { return entry.certificate->der() == delivered.der(); });
  const TokenCertificate* named =
      CertificateMeant(*onToken, {replaced.thumbprint, replaced.serial}, DeliveredIssuer(delivered));
  if (named == nullptr) return std::nullopt;
  return named->certificate->Share();
}

// The record's documents signed by the signer it names, among the delivered certificate's issuer's by
// serial.
HashListSignatures SignRecordsDocuments(const ws::CertificateRequest& record, const CertContext& delivered) {
  const CertContextPtr signer = HashListSigner(record, DeliveredIssuer(delivered));
  return SignHashLists(record, signer.get());
}

// Its keys stay when the new certificate is for the same key.
void RemoveReplacedCertificate(const ReplacedCertificate& replaced, const CertContext& delivered) {
  const std::optional<CertContextPtr> old = FindReplacedCertificate(replaced, delivered);
  if (old && !P11DeleteCertificateWithKeys(**old)) WriteLog("The replaced certificate could not be removed");
}

// The record names the replaced certificate as the signer of its documents: it signs before the install,
// while it is still on the token.
bool ReplacedCertificateSigns(const ws::CertificateRequest& record, const ReplacedCertificate& replaced) {
  return record.certHashToSign && record.certSnToSign && HexTextEquals(*record.certHashToSign, replaced.thumbprint) &&
         HexTextEquals(*record.certSnToSign, replaced.serial);
}

InstallationOutcome InstallConfirmed(ws::ServiceContext& service, InstallationHost& host,
                                     const ws::CertificateRequest& record, const InstallationOptions& options,
                                     const std::wstring& text) {
  const CertContextPtr delivered = CreateCertContextFromText(text);
  if (!delivered) {
    host.ShowError(LangText(L"59="));
    return InstallationOutcome::NotInstalled;
  }
  bool signAfterInstall = options.signing == DocumentSigning::AfterInstall;
  std::optional<HashListSignatures> signatures;
  if (options.signing == DocumentSigning::ByNamedSigner) {
    signAfterInstall = !ReplacedCertificateSigns(record, options.replaced);
    if (!signAfterInstall) {
      WriteLog("signByNewCert is FALSE");
      signatures = SignRecordsDocuments(record, *delivered);
    }
  }

  if (!CspInstallCertificate(text)) {
    host.ShowError(LangText(L"59="));
    return InstallationOutcome::NotInstalled;
  }

  if (signAfterInstall) {
    if (options.signing == DocumentSigning::ByNamedSigner) WriteLog("signByNewCert is TRUE");
    signatures = SignRecordsDocuments(record, *delivered);
  }
  ws::CertificateRequest reported;
  reported.requestId = options.requestId;
  if (signatures) signatures->AddTo(reported);
  ws::TokenWsRequest report;
  report.certificateRequests.push_back(std::move(reported));

  // Once installed, the new certificate stays whatever the report's fate; the certificate it replaces
  // goes only when the service has accepted the report, and the next synchronisation's token report
  // tells the service what the token holds otherwise.
  switch (SendStatusReport(service, host, report)) {
    case ReportOutcome::Failed:
      if (options.showReportFailure) host.ShowError(LangText(L"305="));
      return InstallationOutcome::ReportFailed;
    case ReportOutcome::NoAnswer:
      return InstallationOutcome::ReportNotAnswered;
    case ReportOutcome::Refused:
      return InstallationOutcome::ReportRefused;
    case ReportOutcome::Accepted:
      break;
  }
  RemoveReplacedCertificate(options.replaced, *delivered);
  host.ShowInformation(LangText(L"58="));
  host.CertificateInstalled();
  return InstallationOutcome::Reported;
}

}  // namespace

InstallationOutcome InstallIssuedCertificate(ws::ServiceContext& service, InstallationHost& host,
                                             const ws::CertificateRequest& record, const InstallationOptions& options) {
  const std::wstring text = DeliveredCertificateText(record);
  if (text.empty()) return InstallationOutcome::NoCertificate;
  if (options.holderChecks) {
    const CertificateConfirmation confirmation{options.requestType, record.certType.value_or(std::wstring()), text};
    if (!host.ConfirmCertificate(confirmation)) return InstallationOutcome::NotConfirmed;
  }
  try {
    return InstallConfirmed(service, host, record, options, text);
  } catch (const std::bad_alloc&) {
    host.ShowError(LangText(L"59="));
    return InstallationOutcome::OutOfMemory;
  }
}

bool InstallIssuedCertificates(ws::ServiceContext& service, InstallationHost& host,
                               const std::vector<ws::CertificateRequest>& records, const InstallationOptions& options) {
  for (const ws::CertificateRequest& record : records) {
    if (InstallIssuedCertificate(service, host, record, options) == InstallationOutcome::OutOfMemory) return false;
  }
  return true;
}

void InstallDeliveredCertificate(ws::ServiceContext& service, InstallationHost& host,
                                 const ws::CertificateRequest& request, int requestType, DeliveryKind kind) {
  const bool queued = kind == DeliveryKind::QueuedRequest;
  const ws::OptionalText& oldThumbprint = queued ? request.thumbprintOldCert : request.thumbprint;
  InstallationOptions options;
  options.requestType = requestType;
  options.signing = queued ? DocumentSigning::AfterInstall : DocumentSigning::Never;
  options.requestId = request.requestId;
  // A thumbprint element that is present but empty names no certificate; the serial is not consulted.
  options.replaced.remove = request.deleteOldCertficate && !(oldThumbprint && oldThumbprint->empty());
  options.replaced.thumbprint = oldThumbprint.value_or(std::wstring());
  if (!oldThumbprint) options.replaced.serial = request.oldSerialNumber.value_or(std::wstring());
  InstallIssuedCertificate(service, host, request, options);
}
