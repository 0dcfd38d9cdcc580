// The run of a prepared renewal, started by Confirm (also by Enter) and ended on the page.
#include <utility>

#include "core/lang_text.h"
#include "core/log.h"
#include "pages/renewal/confirm_req.h"
#include "pages/renewal/renewal_page_host.h"
#include "ui/worker_threads.h"

void CConfirmReq::OnOK() { OnBnClickedOk(); }

void CConfirmReq::OnBnClickedOk() {
  // Without the certificate it replaces the request would go out unsigned, or on no key: nothing starts.
  if (!m_oldCertificate) {
    WriteLog("The prepared request does not start: the certificate to be replaced is not on the token");
    MessageBox(LangText(L"184="), LangText(L"90="), MB_ICONERROR);
    return;
  }
  if (!m_run.Begin()) return;
  PreparedRenewalInputs inputs;
  inputs.endpoint = m_strWsUrl;
  inputs.tokenSerial = m_strTokenSerial;
  inputs.customerType = m_nCustomerType;
  inputs.values = m_values;
  inputs.country = m_strCountry;
  inputs.personIdType = m_nPersonIdType;
  inputs.orgIdType = m_nOrgIdType;
  inputs.hashList = m_strHashList;
  inputs.oldThumbprint = m_strOldThumbprint;
  inputs.oldSerial = m_strOldSerial;
  inputs.serviceCas = m_serviceCas;
  inputs.oldContainer = m_strOldContainer;
  inputs.deleteOldCert = m_bDeleteOldCert;
  inputs.newKeyPair = m_bNewKeyPair;
  inputs.backupKey = m_bBackupKey;
  inputs.keySize = m_nKeySize;
  inputs.certType = m_strCertType;
  inputs.requestId = m_requestId;
  inputs.profileId = m_profileId;
  inputs.requestType = m_nRequestType;
  inputs.sessionId = m_strSessionId;

  const bool started =
      ui::StartWorker("SendCsrThread", [window = GetWindowHandle(), inputs = std::move(inputs), kept = m_keptKey] {
        SendCsrThread(window, inputs, *kept);
      });
  if (!started) {
    m_run.End();
    MessageBox(LangText(L"184="), LangText(L"90="), MB_ICONERROR);
  }
}

void CConfirmReq::SendCsrThread(const WindowHandle& window, const PreparedRenewalInputs& inputs,
                                KeptRequestKey& kept) {
  RenewalPageHost host(
      window, [](CDialog& page) -> CConfirmCertInfo& { return static_cast<CConfirmReq&>(page).m_confirmCertInfo; },
      {});
  PreparedRenewalRun run = IssuePreparedRenewal(inputs, host, kept);
  window.Post([run = std::move(run)](CDialog& page) { static_cast<CConfirmReq&>(page).OnSendCsrEnded(run); });
}

void CConfirmReq::OnSendCsrEnded(const PreparedRenewalRun& run) {
  m_requestInfo = run.requestInfo;
  m_strCsr = run.csr;
  m_strServiceSubject = run.serviceSubject;
  m_run.End();
  switch (run.end) {
    case RenewalRunEnd::Done:
      EndDialog(IDOK);
      break;
    case RenewalRunEnd::CloseRefused:
      OnBnClickedCancel();
      break;
    case RenewalRunEnd::StayOpen:
      break;
  }
}
