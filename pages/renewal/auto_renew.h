#pragma once

#include <optional>
#include <string>

#include "flows/request_info.h"
#include "pages/renewal/page_run.h"
#include "ui/dialog.h"

// The renewal prompt for an expiring certificate (template 2032): the prompt text that the token
// synchronisation composes, and the user PIN. The synchronisation sets the members before every run.
class CAutoRenew : public CPopupDialog {
 public:
  CAutoRenew();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  // Enter leaves the prompt open: nothing is renewed on it.
  void OnOK() override {}
  bool PreTranslateMessage(const KeyMessage& message) override;

  // The prompt text (a literal "&" written "&&").
  std::wstring m_strMessage;
  // The prepared request.
  std::wstring m_strOldSerial;  // the serial text of the certificate to be renewed
  std::wstring m_strThumbprint;
  std::wstring m_strTokenSerial;  // emptied on every show; the run sets it
  std::string m_strWsUrl;  // the service endpoint (UTF-8)
  std::optional<int> m_requestId;
  std::optional<int> m_profileId;
  bool m_bNewKeyPair = false;
  bool m_bDeleteOldCert = false;
  int m_nKeySize = 0;
  // The subject values of the certificate to be renewed, as the run reads them.
  CRequestInfo m_requestInfo;
  std::wstring m_strSessionId;

  // The run started by OK (IDOK).
  PageRun m_run{*this, IDOK};
};
