#include "app/sync/certificate_report.h"

#include <openssl/x509.h>

#include "platform/text_convert.h"
#include "token/cert_names.h"

namespace {

std::wstring ReplaceEvery(std::wstring text, std::wstring_view from, std::wstring_view to) {
  for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

std::wstring NormaliseReportedSubject(std::wstring_view subject) {
  std::wstring text = ReplaceEvery(std::wstring(subject), L"\"\"", L"\"");
  text = ReplaceEvery(std::move(text), L"S=", L"ST=");
  text = ReplaceEvery(std::move(text), L"Phone=", L"telephoneNumber=");
  return ReplaceEvery(std::move(text), L"OID.0.9.2342.19200300.100.1.1", L"0.9.2342.19200300.100.1.1");
}

std::vector<ws::CertificateRequest> BuildCertificateReport(const std::vector<TokenCertificate>& certificates) {
  std::vector<ws::CertificateRequest> report;
  report.reserve(certificates.size());
  for (const TokenCertificate& entry : certificates) {
    const CertContext& certificate = *entry.certificate;
    ws::CertificateRequest record;
    record.serialNumber = Utf8ToWide(GetCertSerialText(certificate));
    const std::string subject = ossl::ToDer(X509_get_subject_name(certificate.x509()), i2d_X509_NAME);
    record.subjectDn = NormaliseReportedSubject(NameBlobToString(subject));
    record.thumbprint = Utf8ToWide(GetCertThumbprint(certificate.der()));
    report.push_back(std::move(record));
  }
  return report;
}
