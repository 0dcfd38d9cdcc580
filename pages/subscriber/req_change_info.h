#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/service_enums.h"
#include "flows/request_info.h"
#include "flows/subscriber_rows.h"
#include "pages/certs/confirm_cert_info.h"
#include "pages/enrol/req_confirm.h"
#include "pages/subscriber/certificate_rows.h"
#include "ui/dialog.h"
#include "ws/service_values.h"

// The request for a change of subscriber information (template 2028): one of the token's
// certificates, its subscriber data to correct, and the key options.
class CReqChangeInfo : public CPopupDialog {
 public:
  CReqChangeInfo();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  // Enter: GenCSR when something changed, else Cancel.
  void OnOK() override;
  // "=", "\", "+" and double quotes are refused in every field, typed or pasted.
  bool PreTranslateMessage(const KeyMessage& message) override;

  // Closes the nested dialogs that are open, then ends the page with IDCANCEL.
  void OnBnClickedCancel();
  // Another certificate chosen: the form is laid out for it.
  void OnCbnSelchangeCertificate();
  // The form filled again from the certificate; Backup Key shown with New KeyPair, hidden without it.
  void OnBnClickedNewKeyPair();
  // The identity rows relabelled for the kinds chosen, then the change detector.
  void OnCbnSelchangePersonIdType();
  void OnCbnSelchangeOrgIdType();
  // The change detector: m_bChanged and GenCSR, from the form against what was loaded.
  void UpdateChangedState();
  // The change asked for on a worker (RequestCertificateThread), one at a time.
  void OnBnClickedGencsr();

  // Reads the certificate into the nine editable rows, the identity-kind combos and the province,
  // laid out for its customer type, and keeps what was loaded.
  void FillFormFromCertificate(const CertContext& certificate);

  // The service endpoint (UTF-8), copied in by the main window before every run.
  std::string m_strWsUrl;
  // Cleared by the main window before every run: the page serves no request that the service prepared.
  bool m_bPrepared = false;
  // The main window's profile data (see CEnrolmentForm) and the service's records of the token's
  // certificates, copied in before every run.
  std::vector<std::wstring> m_provinces;
  std::shared_ptr<const ws::CertificationProfiles> m_pCaProfiles;  // the default authority, whose caName is sent
  std::shared_ptr<const ws::CertificationProfilesAndCAs> m_pProfilesAndCAs;
  std::vector<ws::CertificateInfo> m_certificateInfos;
  CConfirmCertInfo m_confirmCertInfo;
  CReqConfirm m_reqConfirm;
  // The key options; the main window clears both before every run, GenCSR reads the check boxes back.
  bool m_bNewKeyPair = false;
  bool m_bBackupKey = false;
  // The token serial, read when the page is shown.
  std::wstring m_strTokenSerial;
  // The certificate chosen (kept between runs, so that the page opens on it again) and its subject
  // text, which the request replaces by the service subject it sends.
  std::wstring m_strCertSerial;
  std::wstring m_strThumbprint;
  std::wstring m_strSubjectDn;
  // What the last request sent: the customer type's name, the country and the subject values.
  std::wstring m_strCertType;
  std::wstring m_strCountry = L"VN";
  CRequestInfo m_requestInfo;
  // Something differs from the form as loaded (or New KeyPair is checked) and the identity kinds are
  // chosen: GenCSR is enabled exactly then.
  bool m_bChanged = false;
  // The customer type of the certificate shown.
  CustomerType m_nCustomerType = ENTERPRISE;
  // The rows and selections as the certificate filled them, against which changes are told.
  std::array<std::wstring, kSubscriberRowCount> m_loadedFields;
  int m_nLoadedProvince = -1;
  int m_nLoadedPersonIdType = -1;
  int m_nLoadedOrgIdType = -1;

 private:
  // The chosen certificate laid out, and its serial, thumbprint and subject kept.
  void ShowChosenCertificate();
  // The identity rows (2, 4 and 9) labelled by the kinds chosen, those of the rows given.
  void RelabelRows(std::initializer_list<int> rows);
  // The form read, checked ("241=") and sent.
  void RequestCertificateThread();
  // While a request runs the certificate, the form, the key options, GenCSR and Cancel stay as they are.
  void LockWhileRequesting(bool running);

  pages::TokenCertificateChoice m_certificates;
};
