#pragma once

#include <functional>
#include <optional>

#include "flows/renewal_issuance.h"
#include "ui/dialog.h"
#include "ui/wait_dialog.h"

class CConfirmCertInfo;

// A renewal page's window as its run sees it, from the run's worker thread: message boxes owned by
// the page while its window lives (the main window's once it has gone), the wait window, and the
// holder's check on the page's own confirmation page.
class RenewalPageHost : public RenewalHost {
 public:
  // The page's confirmation page, found on the UI thread; none: the page checks nothing.
  using CheckPage = std::function<CConfirmCertInfo&(CDialog& page)>;

  RenewalPageHost(CDialog::WindowHandle page, CheckPage checkPage, std::function<void()> onLoggedOut);

  void ShowError(const std::wstring& text) override;
  void ShowInformation(const std::wstring& text) override;
  void ShowWarning(const std::wstring& text) override;
  void ShowNotice(const std::wstring& html) override;
  void SessionLoggedOut() override;
  bool ConfirmCertificate(const CertificateConfirmation& values) override;
  void CertificateInstalled() override {}
  void OpenWaitWindow() override;
  void CloseWaitWindow() override;

 private:
  void Show(const std::wstring& text, unsigned icon);

  CDialog::WindowHandle m_page;
  CheckPage m_checkPage;
  std::function<void()> m_onLoggedOut;
  int m_waitCancelled = 1;  // set by the wait window's Cancel, which only closes it
  std::optional<CWaitDialog> m_wait;
};
