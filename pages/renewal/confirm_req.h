#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/service_enums.h"
#include "flows/issuers_meant.h"
#include "flows/renewal_issuance.h"
#include "flows/request_info.h"
#include "flows/request_key.h"
#include "flows/subject_text.h"
#include "flows/token_certificates.h"
#include "pages/certs/confirm_cert_info.h"
#include "pages/enrol/req_confirm.h"
#include "pages/renewal/page_run.h"
#include "platform/cert_context.h"
#include "ui/dialog.h"

// The confirmation of a renewal or subscriber change that the service prepared (template 175): the
// request's profile, subject values and key options, shown to the holder before it is carried out.
// The token synchronisation sets the request's members before every run.
class CConfirmReq : public CPopupDialog {
 public:
  CConfirmReq();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  // Confirm, also by Enter: starts the run of the prepared request.
  void OnOK() override;
  void OnBnClickedOk();

  // Closes the nested dialogs that are open, then ends the page with IDCANCEL, also while a run goes
  // on (the token's removal ends the page this way).
  void OnBnClickedCancel();
  // Opens the certificate to be replaced in the certificate viewer; nothing without one.
  void OnBnClickedOldCertView();
  // Adds a row of a label and a value to the list; a value blank after trimming adds nothing.
  void AddRequestRow(const std::wstring& label, const std::wstring& value);
  // Reads the prepared subject (with m_strCertType) into the value members and lists its values.
  void FillFormFromSubjectDn(const std::wstring& subjectDn);

  CConfirmCertInfo m_confirmCertInfo;

  // The prepared request, written by the synchronisation before every run.
  std::wstring m_strSessionId;
  int m_nRequestType = RENEWAL;  // RENEWAL or CHANGE_INFO
  std::optional<int> m_requestId;
  std::optional<int> m_profileId;
  std::wstring m_strCertType;  // the customer type's name
  std::wstring m_strProfileName;
  std::wstring m_strOldThumbprint;
  std::wstring m_strSubjectDn;
  std::wstring m_strOldSerial;  // the serial text of the certificate to be replaced
  IssuersMeant m_serviceCas;    // the service's CAs that the synchronisation learned
  bool m_bNewKeyPair = false;
  bool m_bDeleteOldCert = false;
  int m_nKeySize = 0;
  bool m_bBackupKey = false;
  std::wstring m_strHashList;
  std::string m_strWsUrl;  // the service endpoint (UTF-8)
  std::wstring m_strEmail;
  std::wstring m_strPhone;

  // Read from m_strSubjectDn on every show: the ten values (the nine subscriber rows, then the
  // province), the country, the customer type and both identity-document kinds.
  std::array<std::wstring, kPreparedValueCount> m_values;
  std::wstring m_strCountry;
  int m_nCustomerType = ENTERPRISE;
  int m_nPersonIdType = PERSON_ID_CMND;
  int m_nOrgIdType = ORG_ID_MDV;
  // The token's certificates, read whole on every show; empty when they could not all be read.
  std::vector<TokenCertificate> m_certificates;
  // The token certificate to be replaced, named on every read of the token (flows/certificate_meant.h):
  // the one with m_strOldThumbprint where the service sent one (none when it is gone), else by
  // m_strOldSerial among m_serviceCas; null and empty when none is.
  CertContextPtr m_oldCertificate;
  std::wstring m_strOldContainer;
  // The token's serial number, read on every show.
  std::wstring m_strTokenSerial;
  // The subject values the run requests with.
  CRequestInfo m_requestInfo;

  // The run started by Confirm (IDOK).
  PageRun m_run{*this, IDOK};
  // What the last run requested with: the PKCS#10 request and the service subject.
  std::wstring m_strCsr;
  std::wstring m_strServiceSubject;
  // The key of a run whose request did not reach the service, for the next Confirm;
  // shared with the run's worker, which may outlive the page.
  std::shared_ptr<KeptRequestKey> m_keptKey = std::make_shared<KeptRequestKey>();

  CReqConfirm m_reqConfirm;

 private:
  void ReadOldCertificate();
  // The worker of a run, on a copy of the page's inputs; the page only through its window.
  static void SendCsrThread(const WindowHandle& window, const PreparedRenewalInputs& inputs, KeptRequestKey& kept);
  // The run's end, on the UI thread while the run's window lives.
  void OnSendCsrEnded(const PreparedRenewalRun& run);
};
