#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/service_enums.h"
#include "flows/request_info.h"
#include "pages/certs/confirm_cert_info.h"
#include "pages/enrol/req_confirm.h"
#include "pages/subscriber/certificate_rows.h"
#include "ui/dialog.h"
#include "ws/service_values.h"

// The renewal page (template 139): one of the token's certificates, a profile of the default
// certification authority, and the key options of the renewal that the holder asks the service for.
class Renew : public CPopupDialog {
 public:
  Renew();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;

  // Closes the nested dialogs that are open, then ends the page with IDCANCEL.
  void OnBnClickedCancel();
  // Another certificate chosen: the page is laid out for it, the profile back at the placeholder.
  void OnCbnSelchangeCertificate();
  // Backup Key shown with New KeyPair, hidden without it (its check kept).
  void OnBnClickedNewKeyPair();
  // A profile and a subject are needed ("308=", "202="); then the renewal is asked for on a worker
  // (RequestCertificateThread), one at a time.
  void OnBnClickedGencsr();

  // Reads the certificate into the ten rows, laid out for its customer type, and keeps its subject.
  void FillFormFromCertificate(const CertContext& certificate);

  // The service endpoint (UTF-8), copied in by the main window before every run.
  std::string m_strWsUrl;
  // The key options the page opens with; the main window clears both before every run. GenCSR reads
  // the check boxes back into them.
  bool m_bNewKeyPair = false;
  bool m_bBackupKey = false;
  // The token serial, read when the page is shown.
  std::wstring m_strTokenSerial;
  // The certificate chosen: kept between runs, so that the page opens on it again.
  std::wstring m_strCertSerial;
  std::wstring m_strThumbprint;
  // The chosen profile's place among the listed ones (the profile list's selection minus 1).
  int m_nProfileIndex = -1;
  // The main window's default certification authority, whose profiles the page offers, its whole
  // profiles-and-CAs answer and the service's records of the token's certificates, copied in before
  // every run.
  std::shared_ptr<const ws::CertificationProfiles> m_pCaProfiles;
  std::shared_ptr<const ws::CertificationProfilesAndCAs> m_pProfilesAndCAs;
  std::vector<ws::CertificateInfo> m_certificateInfos;
  CConfirmCertInfo m_confirmCertInfo;
  CReqConfirm m_reqConfirm;
  // The certificate shown: its customer type, its subject text (never the service subject sent) and
  // its values.
  CustomerType m_nCustomerType = ENTERPRISE;
  std::wstring m_strSubjectDn;
  CRequestInfo m_requestInfo;
  // The default authority's profiles for the customer type; the profile combo lists those not for issue.
  std::vector<ws::CertificationProfileDetail> m_profiles;

 private:
  // The chosen certificate laid out, and its serial, thumbprint and subject kept.
  void ShowChosenCertificate();
  // The profile combo: the placeholder, then the profiles of m_profiles not for issue.
  void ListProfiles();
  // The renewal asked for with what the page holds now.
  void RequestCertificateThread();
  // While a request runs the certificate, profile, key options, GenCSR and Cancel stay as they are.
  void LockWhileRequesting(bool running);

  pages::TokenCertificateChoice m_certificates;
};
