/*
 * Runs an enrolment form's certificate submission on a worker thread and reports the outcome back
 * to the form. StartCertificateSubmission takes the form's run hold and starts a worker. The
 * worker builds a FormSubmissionHost over the form's window handle and calls Submit, which asks
 * the key source for a key and passes the request to SubmitCertificateRequest. Each message,
 * confirmation and page check the flow asks for goes through the host to the form's window. The
 * result is then posted back to the form, which releases the run hold before SubmissionEnded is
 * called.
 */
#include "pages/enrol/enrolment_submission.h"

#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "core/lang_text.h"
#include "core/log.h"
#include "pages/enrol/enrolment_form.h"
#include "pages/page_frame.h"
#include "ui/wait_dialog.h"
#include "ui/worker_threads.h"

namespace pages {
namespace {

// The form's window as the flow sees it.
class FormSubmissionHost : public SubmissionHost {
 public:
  explicit FormSubmissionHost(CDialog::WindowHandle window) : m_window(std::move(window)) {}

  void ShowError(const std::wstring& text) override { Show(text, MB_ICONERROR); }
  void ShowInformation(const std::wstring& text) override { Show(text, MB_ICONINFORMATION); }
  void ShowWarning(const std::wstring& text) override { Show(text, MB_ICONWARNING); }
  void ShowNotice(const std::wstring& html) override { Show(html, MB_ICONINFORMATION); }
  void SessionLoggedOut() override {}
  void CertificateInstalled() override {}

  // The confirmation values are copied onto the form's own CConfirmCertInfo, which runs modally
  // inside RunAndWait. If the lambda is not run, result stays IDCANCEL and the certificate counts
  // as refused.
  bool ConfirmCertificate(const CertificateConfirmation& values) override {
    int result = IDCANCEL;
    m_window.RunAndWait([&](CDialog& page) {
      CConfirmCertInfo& confirmation = static_cast<CEnrolmentForm&>(page).m_confirmCertInfo;
      confirmation.m_nRequestType = values.requestType;
      confirmation.m_strCustomerType = values.customerType;
      confirmation.m_strCertificate = values.certificate;
      result = confirmation.DoModal();
    });
    return result == IDOK;
  }

  // m_cancel is reset before the wait window takes its address. The window stays owned by m_wait
  // until CloseWait or the host's end. Progress starts at 50, then pending messages are pumped
  // before the flow goes on.
  void OpenWait() override {
    const std::wstring text = LangText(L"290=");
    m_cancel = 1;
    m_wait = std::make_unique<CWaitDialog>(&m_cancel, text.c_str(), text.c_str());
    m_wait->SetProgress(50);
    CWaitDialog::PumpMessages();
  }
  void CloseWait() override {
    if (m_wait) m_wait->Close();
  }
  // An empty task whose return value tells whether the form's window still took the call.
  bool PageOpen() override {
    return m_window.RunAndWait([](CDialog&) {});
  }

 private:
  // All four kinds of message use one box with the caption "90=" and differ only in the icon.
  // ShowNotice passes its html string unchanged.
  void Show(const std::wstring& text, unsigned icon) {
    m_window.RunAndWait([&](CDialog& page) { page.MessageBox(text, LangText(L"90="), icon); });
  }

  CDialog::WindowHandle m_window;
  int m_cancel = 1;  // nothing reads it: Cancel only closes the wait window
  std::unique_ptr<CWaitDialog> m_wait;
};

// Every outcome becomes a SubmissionResult. A key source that gives nothing shows "184=" and
// returns the default result, and so does any exception. Out of memory shows "59=" without a log
// line; any other exception is logged with its text. Both exception paths close the wait window
// first, since the flow may have left it open.
SubmissionResult Submit(FormSubmissionHost& host, const CertificateSubmission& submission,
                        const RequestKeyChoiceSource& keyChoice, KeptRequestKey& kept) {
  try {
    std::optional<RequestKeyChoice> choice = keyChoice();
    if (!choice) {
      host.ShowError(LangText(L"184="));
      return {};
    }
    return SubmitCertificateRequest(host, submission, std::move(*choice), kept);
  } catch (const std::bad_alloc&) {
    host.CloseWait();
    host.ShowError(LangText(L"59="));
  } catch (const std::exception& e) {
    host.CloseWait();
    WriteLog("The certificate request ended: %s", e.what());
    host.ShowError(LangText(L"184="));
  }
  return {};
}

}  // namespace

// The RunHold moves into the worker and then into the posted task, where it is reset just before
// SubmissionEnded. The form therefore counts as running until the result reaches it. The worker
// captures copies of the window handle, submission, key source and shared kept key, never the form
// itself.
bool StartCertificateSubmission(CEnrolmentForm& form, int genCsrButton, CertificateSubmission submission,
                                RequestKeyChoiceSource keyChoice) {
  std::optional<CDialog::RunHold> run = form.BeginRun();
  if (!run) return false;
  const CDialog::WindowHandle window = form.GetWindowHandle();
  const bool started =
      ui::StartWorker("sendCsr", [window, genCsrButton, submission = std::move(submission), keyChoice = std::move(keyChoice),
                                  kept = form.m_keptRequestKey, run = std::move(*run)]() mutable {
        FormSubmissionHost host(window);
        const SubmissionResult result = Submit(host, submission, keyChoice, *kept);
        window.Post([genCsrButton, result, run = std::move(run)](CDialog& page) mutable {
          run = CDialog::RunHold();
          static_cast<CEnrolmentForm&>(page).SubmissionEnded(genCsrButton, result);
        });
      });
  // The caller disabled GenCSR before calling, so a worker that did not start enables it again
  // here.
  if (started) return true;
  form.EnableItem(genCsrButton, true);
  ShowPageMessage(form, L"302=", MB_ICONERROR);
  return false;
}

}  // namespace pages
