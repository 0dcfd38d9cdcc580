#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "flows/certificate_deletion.h"
#include "flows/certificate_submission.h"
#include "flows/renewal_issuance.h"

namespace synctest {

// The window of the flows that run outside the synchronisation, as a test drives them: what the holder
// is shown recorded, the holder's check confirmed, the mailed code typed back, the service called
// without messages of its own. A moment runs where the holder meets the flow (every message, wait and
// prompt, or only the code's prompt), so that a test can make the token fail just there.
class FlowPagesHost : public SubmissionHost, public RenewalHost, public CertificateDeletionHost {
 public:
  enum class Moments { Everywhere, AtTheCodeOnly };

  FlowPagesHost(Moments moments, std::function<void()> moment) : m_moments(moments), m_moment(std::move(moment)) {}

  void ShowError(const std::wstring& text) override { Show(text); }
  void ShowInformation(const std::wstring& text) override { Show(text); }
  void ShowWarning(const std::wstring& text) override { Show(text); }
  void ShowNotice(const std::wstring& html) override { Show(html); }
  void SessionLoggedOut() override {}
  bool ConfirmCertificate(const CertificateConfirmation&) override {
    Meet();
    return true;
  }
  void CertificateInstalled() override {}
  void OpenWait() override { Meet(); }
  void CloseWait() override {}
  bool PageOpen() override { return true; }
  void OpenWaitWindow() override { Meet(); }
  void CloseWaitWindow() override {}
  std::optional<SecretText> AskForCode() override {
    m_moment();
    return SecretText(code);
  }
  ws::CallResult CallWhileWaiting(ws::ServiceContext& service, ws::Operation operation,
                                  const ws::TokenWsRequest& request) override {
    return service.Call(operation, request, ws::Reporting{.logFailure = false, .showRefusal = false});
  }
  void CertificateRemoved() override {}

  std::vector<std::wstring> shown;
  std::wstring code = L"246813";

 private:
  void Show(const std::wstring& text) {
    shown.push_back(text);
    Meet();
  }
  void Meet() {
    if (m_moments == Moments::Everywhere) m_moment();
  }

  Moments m_moments;
  std::function<void()> m_moment;
};

}  // namespace synctest
