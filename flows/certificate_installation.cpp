#include "flows/certificate_installation.h"

#include <algorithm>
#include <new>
#include <optional>

#include "core/base64.h"
#include "core/lang_text.h"
#include "core/log.h"
#include "flows/hash_list_signing.h"
#include "flows/status_report.h"
#include "flows/token_certificates.h"
#include "platform/text_convert.h"
#include "token/cert_install.h"
#include "token/cert_lookup.h"
#include "token/cert_names.h"
#include "token/cert_text.h"
#include "token/certificate_keys.h"
#include "token/p11_objects.h"

namespace {

std::optional<CertMatcher> ReplacedCertificateMatcher(const ReplacedCertificate& replaced) {
  if (!replaced.remove) return std::nullopt;
  if (!replaced.thumbprint.empty()) return MatchThumbprint(replaced.thumbprint);
  if (!replaced.serial.empty()) return MatchSerial(replaced.serial);
  return std::nullopt;
}

// Looked up before the new certificate is installed, so that a new certificate that keeps the old
// serial number is never taken for the one it replaces.
const CertContext* FindReplacedCertificate(const std::vector<TokenCertificate>& onToken,
                                           const ReplacedCertificate& replaced, const std::string& deliveredDer) {
  const std::optional<CertMatcher> matches = ReplacedCertificateMatcher(replaced);
  if (!matches) return nullptr;
  for (const TokenCertificate& entry : onToken) {
    if (!(*matches)(*entry.certificate)) continue;
    if (entry.certificate->der() == deliveredDer) return nullptr;
    return entry.certificate.get();
  }
  return nullptr;
}

bool Holds(const std::vector<TokenCertificate>& onToken, const std::string& der) {
  return std::any_of(onToken.begin(), onToken.end(),
                     [&](const TokenCertificate& entry) { return entry.certificate->der() == der; });
}

// Its keys stay when the new certificate is for the same key.
void RemoveReplacedCertificate(const CertContext& replaced) {
  if (!P11DeleteCertificateWithKeys(replaced)) WriteLog("The replaced certificate could not be removed");
}

// The certificate that the container held before the installation, which took its place (the
// container keeps one certificate, whether or not the caller asked for the old one to go).
std::optional<std::string> HeldBefore(const std::vector<TokenCertificate>& onToken, const std::wstring& container) {
  if (container.empty()) return std::nullopt;
  for (const TokenCertificate& entry : onToken) {
    if (entry.containerName == container) return entry.certificate->der();
  }
  return std::nullopt;
}

void TakeBackInstallation(const std::string& deliveredDer, const std::optional<std::string>& heldBefore) {
  // Putting the container's own certificate back replaces the new one again.
  if (heldBefore) {
    if (!CspInstallCertificate(Utf8ToWide(Base64EncodeStd(*heldBefore)))) {
      WriteLog("The replaced certificate could not be put back");
    }
    return;
  }
  if (!P11DeleteCertificateByValue(deliveredDer)) WriteLog("The installed certificate could not be taken off again");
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
  bool signAfterInstall = options.signing == DocumentSigning::AfterInstall;
  std::optional<HashListSignatures> signatures;
  if (options.signing == DocumentSigning::ByNamedSigner) {
    signAfterInstall = !ReplacedCertificateSigns(record, options.replaced);
    if (!signAfterInstall) {
      WriteLog("signByNewCert is FALSE");
      signatures = SignHashLists(record);
    }
  }

  const CertContextPtr delivered = CreateCertContextFromText(text);
  const std::string deliveredDer = delivered ? delivered->der() : std::string();
  const std::vector<TokenCertificate> onToken = ReadTokenCertificateList();
  const CertContext* replaced = FindReplacedCertificate(onToken, options.replaced, deliveredDer);
  const bool wasOnToken = delivered && Holds(onToken, deliveredDer);

  std::wstring installedContainer;
  if (!delivered || !CspInstallCertificateEx(text, installedContainer)) {
    host.ShowError(LangText(L"59="));
    return InstallationOutcome::NotInstalled;
  }

  if (signAfterInstall) {
    if (options.signing == DocumentSigning::ByNamedSigner) WriteLog("signByNewCert is TRUE");
    signatures = SignHashLists(record);
  }
  ws::CertificateRequest reported;
  reported.requestId = options.requestId;
  if (signatures) signatures->AddTo(reported);
  ws::TokenWsRequest report;
  report.certificateRequests.push_back(std::move(reported));

  switch (SendStatusReport(service, host, report)) {
    case ReportOutcome::Failed:
      if (!wasOnToken) TakeBackInstallation(deliveredDer, HeldBefore(onToken, installedContainer));
      if (options.showReportFailure) host.ShowError(LangText(L"305="));
      return InstallationOutcome::ReportFailed;
    case ReportOutcome::NoAnswer:
      return InstallationOutcome::ReportNotAnswered;
    case ReportOutcome::Refused:
      return InstallationOutcome::ReportRefused;
    case ReportOutcome::Accepted:
      break;
  }
  if (replaced != nullptr) RemoveReplacedCertificate(*replaced);
  host.ShowInformation(LangText(L"58="));
  host.CertificateInstalled();
  return InstallationOutcome::Reported;
}

}  // namespace

std::wstring DeliveredCertificateText(const ws::CertificateRequest& request) {
  if (!request.certificate) return {};
  constexpr std::wstring_view kBlanks = L" \t\r\n";
  const std::wstring& text = *request.certificate;
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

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
