#include "pages/renewal/renewal_page_host.h"

#include <utility>

#include "core/lang_text.h"
#include "pages/certs/confirm_cert_info.h"
#include "ui/message_box.h"
#include "ui/pp_message_box.h"

RenewalPageHost::RenewalPageHost(CDialog::WindowHandle page, CheckPage checkPage, std::function<void()> onLoggedOut)
    : m_page(std::move(page)), m_checkPage(std::move(checkPage)), m_onLoggedOut(std::move(onLoggedOut)) {}

void RenewalPageHost::Show(const std::wstring& text, unsigned icon) {
  const std::wstring caption = LangText(L"90=");
  const bool shown = m_page.RunAndWait([&](CDialog& page) { page.MessageBox(text, caption, icon); });
  if (!shown) ui::MessageBox(nullptr, text, caption, icon);
}

void RenewalPageHost::ShowError(const std::wstring& text) { Show(text, MB_ICONERROR); }
void RenewalPageHost::ShowInformation(const std::wstring& text) { Show(text, MB_ICONINFORMATION); }
void RenewalPageHost::ShowWarning(const std::wstring& text) { Show(text, MB_ICONWARNING); }
void RenewalPageHost::ShowNotice(const std::wstring& html) { ShowNoticeBox(html); }

void RenewalPageHost::SessionLoggedOut() {
  if (m_onLoggedOut) m_onLoggedOut();
}

// A page whose window has gone confirms nothing.
bool RenewalPageHost::ConfirmCertificate(const CertificateConfirmation& values) {
  if (!m_checkPage) return false;
  int answer = IDCANCEL;
  m_page.RunAndWait([&](CDialog& page) {
    CConfirmCertInfo& check = m_checkPage(page);
    check.m_nRequestType = values.requestType;
    check.m_strCustomerType = values.customerType;
    check.m_strCertificate = values.certificate;
    answer = check.DoModal();
  });
  return answer == IDOK;
}

void RenewalPageHost::OpenWaitWindow() {
  if (m_wait) return;
  const std::wstring text = LangText(L"290=");
  m_wait.emplace(&m_waitCancelled, text.c_str(), text.c_str());
  m_wait->SetProgress(50);
}

void RenewalPageHost::CloseWaitWindow() { m_wait.reset(); }
