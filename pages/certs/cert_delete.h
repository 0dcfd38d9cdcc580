#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/service_enums.h"
#include "pages/token/password.h"
#include "platform/cert_context.h"
#include "ui/dialog.h"
#include "ws/service_values.h"

// The certificate deletion dialog (template 2145): the holder picks one of the token's certificates,
// checks its details and the contact details the service keeps for it, and confirms the deletion: a
// code mailed to the subscriber, typed back, then the certificate leaves the token and the removal is
// reported. One deletion at a time, on copies taken when Delete is pressed.
class CCertDelete : public CPopupDialog {
 public:
  CCertDelete();

  bool OnInitDialog() override;
  // Reads the token's certificates, lists them, shows the first and asks the service for the contacts.
  void OnShowWindow(bool show) override;

  // Shows the chosen certificate's details and its contacts.
  void OnCbnSelchangeCertificate();
  // The choice cannot change while the confirmation is ticked.
  void OnBnClickedConfirmCheck();
  void OnBnClickedViewCert();
  void OnBnClickedDelete();
  // Closes the code prompt when it is open, then ends the dialog with IDCANCEL.
  void OnBnClickedCancel();

  // The certificate's subscriber data on the ten detail rows and its customer type.
  void FillFormFromCertificate(const CertContext& certificate);

  // The service endpoint (UTF-8), copied in by the main window before every run.
  std::string m_strWsUrl;
  // The service's records of the token's certificates, copied in by the main window before every run.
  std::vector<ws::CertificateInfo> m_certInfos;
  // The key-container name of each certificate on the token; empty: the token has none left.
  std::vector<std::wstring> m_containerNames;
  // The prompt for the code that the service sends by e-mail.
  CPassword m_codePrompt;
  // Run from the deletion's worker once a certificate has left the token, whether or not the page is
  // still open then: the main window reads the token's certificates again.
  std::function<void()> m_onCertificateRemoved;

  // The token serial, read when the dialog is shown.
  std::wstring m_strTokenSerial;
  // The contact records: the page's own (serial text and thumbprint) until the service has answered.
  std::vector<ws::CustomerInfo> m_customerInfos;
  CustomerType m_nCustomerType = ENTERPRISE;

 private:
  // Reads the token's certificates into the lists and the combo box and shows the first.
  void ReadToken();
  void GetCustomerInfoThread();
  int SelectedCertificate() const;
  // Back to choosing once a deletion has ended with the page open.
  void EndDeletion();

  // Index-aligned with the combo items and m_containerNames, in the token's order.
  std::vector<CertContextPtr> m_certs;
  std::vector<std::wstring> m_serialTexts;  // upper-case hex, most significant byte first
  std::vector<std::wstring> m_thumbprints;
  bool m_bDeleting = false;
};
