#pragma once

#include <string>

#include "core/service_enums.h"
#include "ui/dialog.h"

// The issued-certificate check (template 2140): the holder sees the facts of a certificate that the
// service has just issued and confirms them before it is installed. The host sets the three members
// below before every run; the run returns IDCANCEL when the holder refuses the certificate.
class CConfirmCertInfo : public CPopupDialog {
 public:
  CConfirmCertInfo();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;

  // Confirm is offered exactly while the confirmation statement is ticked.
  void OnBnClickedConfirmCheck();
  // Opens the certificate in the certificate viewer.
  void OnBnClickedViewCert();
  // Appends a row of the facts list; a row without a value is left out, label included.
  void AddInfoRow(const std::wstring& label, const std::wstring& value);

  // The request type of the request that produced the certificate; chooses the statement.
  int m_nRequestType = ISSUE;
  // The request's customer type as the service names it ("PERSONAL", "ENTERPRISE", "STAFF").
  std::wstring m_strCustomerType;
  // The issued certificate: base64 of its DER, optionally between PEM marker lines.
  std::wstring m_strCertificate;
};
