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
#include "token/cert_text.h"
#include "token/certificate_keys.h"
#include "token/p11_objects.h"

namespace {

std::optional<CertMatcher> ReplacedCertificateMatcher(const ws::CertificateRequest& request, DeliveryKind kind) {
  if (!request.deleteOldCertficate) return std::nullopt;
  const ws::OptionalText& thumbprint =
      kind == DeliveryKind::QueuedRequest ? request.thumbprintOldCert : request.thumbprint;
  if (thumbprint) {
    if (thumbprint->empty()) return std::nullopt;
    return MatchThumbprint(*thumbprint);
  }
  if (request.oldSerialNumber && !request.oldSerialNumber->empty()) return MatchSerial(*request.oldSerialNumber);
  return std::nullopt;
}

// Looked up before the new certificate is installed, so that a new certificate that keeps the old
// serial number is never taken for the one it replaces.
const CertContext* FindReplacedCertificate(const std::vector<TokenCertificate>& onToken,
                                           const ws::CertificateRequest& request, DeliveryKind kind,
                                           const std::string& deliveredDer) {
  const std::optional<CertMatcher> matches = ReplacedCertificateMatcher(request, kind);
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
// container keeps one certificate, whether or not the service asked for the old one to go).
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

}  // namespace

std::wstring DeliveredCertificateText(const ws::CertificateRequest& request) {
  if (!request.certificate) return {};
  constexpr std::wstring_view kBlanks = L" \t\r\n";
  const std::wstring& text = *request.certificate;
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

void InstallDeliveredCertificate(ws::ServiceContext& service, InstallationHost& host,
                                 const ws::CertificateRequest& request, int requestType, DeliveryKind kind) {
  const std::wstring text = DeliveredCertificateText(request);
  const CertificateConfirmation confirmation{requestType, request.certType.value_or(std::wstring()), text};
  if (!host.ConfirmCertificate(confirmation)) return;

  try {
    const CertContextPtr delivered = CreateCertContextFromText(text);
    const std::string deliveredDer = delivered ? delivered->der() : std::string();
    const std::vector<TokenCertificate> onToken = ReadTokenCertificateList();
    const CertContext* replaced = FindReplacedCertificate(onToken, request, kind, deliveredDer);
    const bool wasOnToken = delivered && Holds(onToken, deliveredDer);

    std::wstring installedContainer;
    if (!delivered || !CspInstallCertificateEx(text, installedContainer)) {
      host.ShowError(LangText(L"59="));
      return;
    }

    ws::CertificateRequest record;
    record.requestId = request.requestId;
    if (kind == DeliveryKind::QueuedRequest) SignHashLists(request).AddTo(record);
    ws::TokenWsRequest report;
    report.certificateRequests.push_back(std::move(record));

    switch (SendStatusReport(service, host, report)) {
      case ReportOutcome::Failed:
        if (!wasOnToken) TakeBackInstallation(deliveredDer, HeldBefore(onToken, installedContainer));
        break;
      case ReportOutcome::NoAnswer:
      case ReportOutcome::Refused:
        break;
      case ReportOutcome::Accepted:
        if (replaced != nullptr) RemoveReplacedCertificate(*replaced);
        host.ShowInformation(LangText(L"58="));
        host.CertificateInstalled();
        break;
    }
  } catch (const std::bad_alloc&) {
    host.ShowError(LangText(L"59="));
  }
}
