#pragma once

#include <optional>
#include <string>

#include "pages/certs/confirm_cert_info.h"
#include "pages/enrol/req_confirm.h"
#include "ui/dialog.h"

// The confirmation of a renewal or subscriber change that the service prepared (template 175): the
// request's profile, subject values and key options, shown to the holder before it is carried out.
// The token synchronisation sets the request's members before every run.
class CConfirmReq : public CPopupDialog {
 public:
  CConfirmReq();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  // Enter leaves the page open: nothing is carried out on it.
  void OnOK() override {}

  // Closes the nested dialogs that are open, then ends the page with IDCANCEL.
  void OnBnClickedCancel();
  // Adds a row of a label and a value to the list; a value blank after trimming adds nothing.
  void AddRequestRow(const std::wstring& label, const std::wstring& value);

  // The prepared request. The members that a request may lack keep an earlier run's value then.
  std::wstring m_strSessionId;
  int m_nRequestType = RENEWAL;  // RENEWAL or CHANGE_INFO
  std::optional<int> m_nRequestId;
  std::optional<int> m_nProfileId;
  std::wstring m_strCustomerType;  // the certType, a customer type's name
  std::wstring m_strProfileName;
  std::wstring m_strThumbprintOldCert;
  std::wstring m_strSubjectDn;
  std::wstring m_strOldSerialNumber;
  bool m_bGenerateNewKeyPair = false;
  bool m_bDeleteOldCert = false;
  int m_nKeySize = 0;
  bool m_bBackupKey = false;
  std::wstring m_strHashList;
  std::string m_strWsUrl;  // the service endpoint (UTF-8)
  std::wstring m_strEmail;
  std::wstring m_strPhone;

  CConfirmCertInfo m_confirmCertInfo;
  CReqConfirm m_reqConfirm;
};
