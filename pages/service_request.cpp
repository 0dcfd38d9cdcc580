/*
 * Runs a page's call to the token-management service on a worker thread and routes the outcome to
 * the page's handlers. StartPageRequest claims the page's run on the UI thread, disables the
 * chosen control and moves the request, choices and handlers into the worker lambda, together with
 * the RunHold, which lives as long as that lambda. RunRequest then reads the serial if asked,
 * makes the call (under a wait window when asked) and takes one path: failure, answer without
 * return record, refusal or acceptance. A ControlEnabler on the worker's stack posts the control's
 * re-enabling on each of those exits.
 */
#include "pages/service_request.h"

#include <utility>

#include "core/lang_text.h"
#include "core/log.h"
#include "pages/page_frame.h"
#include "token/p11_session.h"
#include "token/token_lock.h"
#include "token/token_serial_text.h"
#include "ui/wait_dialog.h"
#include "ui/worker_threads.h"
#include "ws/shown_message.h"

namespace pages {
namespace {

// Gives the page's action control back on every way out of the worker.
class ControlEnabler {
 public:
  ControlEnabler(CDialog::WindowHandle window, int controlId) : m_window(std::move(window)), m_controlId(controlId) {}
  ~ControlEnabler() {
    // 0 is RequestChoices' default for "no control", so nothing is posted.
    if (m_controlId == 0) return;
    // The id is copied so that the posted lambda holds an int and not this; the enabler is gone
    // before the posted call runs.
    const int id = m_controlId;
    m_window.Post([id](CDialog& page) { page.EnableItem(id, true); });
  }
  // Not copyable, so a single enabler posts the re-enable.
  ControlEnabler(const ControlEnabler&) = delete;
  ControlEnabler& operator=(const ControlEnabler&) = delete;

 private:
  CDialog::WindowHandle m_window;
  int m_controlId;
};

void ShowTransportMessage(const CDialog::WindowHandle& window, const RequestChoices& choices) {
  // RunAndWait blocks the worker until the box is closed, which keeps the captured reference to
  // choices valid.
  window.RunAndWait([&choices](CDialog& page) { ShowPageMessage(page, choices.transportKey, choices.transportIcon); });
}

// The standard box of a refusal: the service's responseMessage with the error icon.
void ShowRefusal(const CDialog::WindowHandle& window, const ws::TokenWsResponse& answer) {
  const std::wstring message = ws::ShownMessage(answer);
  // Capturing message by reference is valid only because RunAndWait returns after the UI thread
  // has run the lambda.
  window.RunAndWait([&message](CDialog& page) { page.MessageBox(message, LangText(L"90="), MB_ICONERROR); });
}

void RunRequest(const std::string& name, const CDialog::WindowHandle& window, const RequestChoices& choices,
                const PageRequest& call, const AnswerHandlers& handlers) {
  // Constructed first, so it is destroyed last: after whichever handler ran and on every return
  // below.
  const ControlEnabler enabler(window, choices.disabledControl);
  std::wstring serial = call.tokenSerial;
  if (choices.workerReadsSerial) {
    // The token's serial replaces the page's; an unreadable token gives an empty serial, which is
    // then sent.
    serial = ReadTokenSerial();
    if (handlers.serialRead) {
      // The handler and serial are copied into the posted lambda because it may run after this
      // worker, and the handlers it refers to, are gone.
      window.Post([serialRead = handlers.serialRead, serial](CDialog& page) { serialRead(page, serial); });
    }
  }
  ws::ServiceContext service(call.endpoint, serial);
  // showRefusal is false so the service layer shows nothing for a refusal; this function shows it
  // or hands it to the refused handler.
  const ws::Reporting reporting{.logFailure = choices.logTransport, .showRefusal = false};
  const ws::CallResult result =
      choices.waitProgress ? CallUnderWaitWindow(service, call.operation, call.request, reporting, *choices.waitProgress)
                           : service.Call(call.operation, call.request, reporting);
  // A failed call is checked before the response, and its message is shown before the failed
  // handler runs.
  if (result.failed()) {
    ShowTransportMessage(window, choices);
    if (handlers.failed) handlers.failed(window);
    return;
  }
  if (!result.response) {
    WriteLog("The service's answer to the %s has no return record", name.c_str());
    // When set, withoutReturn replaces the transport message rather than following it.
    if (handlers.withoutReturn) {
      handlers.withoutReturn(window);
    } else {
      ShowTransportMessage(window, choices);
    }
    return;
  }
  if (result.refused()) {
    if (handlers.refused) {
      handlers.refused(window, *result.response);
    } else {
      ShowRefusal(window, *result.response);
    }
    return;
  }
  // With accepted unset, an accepted answer shows nothing; only the control is enabled again.
  if (handlers.accepted) handlers.accepted(window, *result.response);
}

}  // namespace

AnswerHandlers ClosingAnswerHandlers() {
  const auto closePage = [](const CDialog::WindowHandle& window) {
    // Posted rather than run and waited, so the worker does not block on the page closing.
    window.Post([](CDialog& page) { page.EndDialog(IDCANCEL); });
  };
  AnswerHandlers handlers;
  handlers.failed = closePage;
  handlers.refused = [closePage](const CDialog::WindowHandle& window, const ws::TokenWsResponse& answer) {
    // ShowRefusal returns only once the box is closed, so the close is posted after the holder has
    // seen the message.
    ShowRefusal(window, answer);
    closePage(window);
  };
  return handlers;
}

bool StartPageRequest(CDialog& page, std::string name, const RequestChoices& choices, PageRequest call,
                      AnswerHandlers handlers) {
  std::optional<CDialog::RunHold> run = page.BeginRun();
  // Another run is going on: returns before anything on the page is changed.
  if (!run) return false;
  const CDialog::WindowHandle window = page.GetWindowHandle();
  if (choices.disabledControl != 0) page.EnableItem(choices.disabledControl, false);
  const bool started = ui::StartWorker(name, [name, window, choices, call = std::move(call),
                                              handlers = std::move(handlers), run = std::move(*run)] {
    RunRequest(name, window, choices, call, handlers);
  });
  if (started) return true;
  // The worker did not start: the control is enabled again by hand, since no ControlEnabler exists
  // for this call.
  if (choices.disabledControl != 0) page.EnableItem(choices.disabledControl, true);
  ShowPageMessage(page, L"302=", MB_ICONERROR);
  return false;
}

ws::CallResult CallUnderWaitWindow(ws::ServiceContext& service, ws::Operation operation,
                                   const ws::TokenWsRequest& request, ws::Reporting reporting, int progress) {
  const std::wstring wait = LangText(L"290=");
  int cancel = 1;
  CWaitDialog dialog(&cancel, wait.c_str(), wait.c_str());
  dialog.SetProgress(progress);
  // Lets the new wait window handle its pending messages before the blocking call below holds this
  // thread.
  CWaitDialog::PumpMessages();
  ws::CallResult result = service.Call(operation, request, reporting);
  // Closed before returning, so every box shown by RunRequest or a handler appears after the wait
  // window has gone.
  dialog.Close();
  return result;
}

std::wstring ReadTokenSerial() {
  // The token lock is held for the whole read, until the serial text has been made.
  TokenLock lock;
  CK_TOKEN_INFO info{};
  // info is zero-initialised; on failure an empty serial is returned.
  if (P11GetTokenInfo(&info) != 1) return {};  // the failure is logged there
  return TokenSerialText(info.serialNumber);
}

}  // namespace pages
