#include "app/sync/prepared_renewal.h"

#include <openssl/x509.h>

#include "app/sync/prepared_enrolment.h"
#include "core/cert_time_text.h"
#include "core/lang_format_keys.h"
#include "core/lang_text.h"

namespace {

std::wstring DoubleAmpersands(const std::wstring& text) {
  std::wstring doubled;
  doubled.reserve(text.size());
  for (const wchar_t c : text) {
    doubled += c;
    if (c == L'&') doubled += L'&';
  }
  return doubled;
}

}  // namespace

std::optional<PreparedRenewal> PreparedRenewalOf(const ws::CertificateRequest& request, int requestType,
                                                 const std::string& endpoint) {
  if (!request.sessionId || !request.subjectDn || !request.oldSerialNumber || !request.certificationProfileId) {
    return std::nullopt;
  }
  if (!UsableKeySize(request.keysize)) return std::nullopt;

  PreparedRenewal values;
  values.requestType = requestType;
  values.endpoint = endpoint;
  values.sessionId = *request.sessionId;
  values.requestId = request.requestId;
  values.profileId = request.certificationProfileId;
  values.customerType = request.certType.value_or(std::wstring());
  values.profileName = request.certificationProfileName;
  values.thumbprintOldCert = request.thumbprintOldCert;
  values.subjectDn = *request.subjectDn;
  values.oldSerialNumber = *request.oldSerialNumber;
  values.generateNewKeyPair = request.generateNewKeyPair;
  values.deleteOldCert = request.deleteOldCertficate;
  values.keySize = request.keysize;
  values.backupKey = request.backupKeyEnabled;
  values.hashList = request.hashList.value_or(std::wstring());
  values.email = request.emailContract;
  values.phone = request.phoneContract;
  return values;
}

std::optional<CompensationRenewal> CompensationOf(const ws::CertificateRequest& request, const std::string& endpoint) {
  if (!request.sessionId || !request.oldSerialNumber) return std::nullopt;
  if (!UsableKeySize(request.keysize)) return std::nullopt;

  CompensationRenewal values;
  values.oldSerialNumber = *request.oldSerialNumber;
  values.sessionId = *request.sessionId;
  values.endpoint = endpoint;
  values.thumbprint = request.thumbprint.value_or(std::wstring());
  values.requestId = request.requestId;
  values.profileId = request.certificationProfileId;
  values.generateNewKeyPair = request.generateNewKeyPair;
  values.deleteOldCert = request.deleteOldCertficate;
  values.keySize = request.keysize;
  return values;
}

std::wstring CompensationPrompt(const std::wstring& commonName, const std::wstring& oldSerialNumber,
                                const CertContext& certificate) {
  const std::wstring text = LangFormat(lang_format::kRenewalPromptName, commonName) + L"\n" +
                            LangFormat(lang_format::kRenewalPromptSerial, oldSerialNumber) + L"\n" +
                            LangFormat(lang_format::kRenewalPromptExpiry,
                                       CertTimeText(X509_get0_notAfter(certificate.x509()))) +
                            L"\n" +
                            LangText(L"287=") + L"\n" + LangText(L"288=");
  return DoubleAmpersands(text);
}
