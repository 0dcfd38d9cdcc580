#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/dialog.h"
#include "ws/operations.h"
#include "ws/service_context.h"
#include "ws/service_values.h"

// The one way a page calls the token-management service: the page reads and checks its input on the UI
// thread, builds the request and starts the call on a worker of its own; the worker makes the call
// (with the common part, the authentication code and the language flag of ws::ServiceContext) and
// hands the answer back. Results reach the window of the run that started the call, only while it
// lives; a later run of the same popup never sees them.
namespace pages {

// How a page's call shows itself.
struct RequestChoices {
  // The page's action control, disabled at the start and enabled again on every exit; 0: none.
  int disabledControl = 0;
  // The wait window ("290=" as text and caption) with its progress bar at this start (50 or 0);
  // none: no wait window.
  std::optional<int> waitProgress;
  // The worker reads the token serial itself; otherwise the page's serial goes with the request.
  bool workerReadsSerial = false;
  // "Error communication with WS. ErrorCode = %i" for a failed call.
  bool logTransport = false;
  // What a failed call shows (caption "90="), and an answer without its "return" record unless the
  // page handles that itself.
  std::wstring_view transportKey = L"302=";
  unsigned transportIcon = MB_ICONWARNING;
};

struct PageRequest {
  std::string endpoint;
  std::wstring tokenSerial;  // the page's; ignored when the worker reads the serial
  ws::Operation operation;
  ws::TokenWsRequest request;
};

// What the page does with the answer. Each runs on the worker, after the wait window has closed; a
// handler reaches its window through the handle it is given.
struct AnswerHandlers {
  // The serial that the worker read (workerReadsSerial); run on the UI thread while the window lives.
  std::function<void(CDialog& page, const std::wstring& serial)> serialRead;
  // A refusal; unset: the standard box with the responseMessage (error icon).
  std::function<void(const CDialog::WindowHandle& window, const ws::TokenWsResponse& answer)> refused;
  // An accepted answer.
  std::function<void(const CDialog::WindowHandle& window, const ws::TokenWsResponse& answer)> accepted;
  // A failed call, after its message.
  std::function<void(const CDialog::WindowHandle& window)> failed;
  // An answer without its "return" record (logged before); unset: the transport message.
  std::function<void(const CDialog::WindowHandle& window)> withoutReturn;
};

// Handlers of a page that cannot go on without the answer: a failed call (after its message) and a
// refusal (after the standard box) end the page with IDCANCEL.
AnswerHandlers ClosingAnswerHandlers();

// Starts the call on a worker named `name`, as the page's one run (CDialog::BeginRun) until the worker
// ends. False, with nothing done, while another run of the page goes on; when the worker cannot start,
// that is logged, "302=" is shown with the error icon and the page is left as it was, false too.
bool StartPageRequest(CDialog& page, std::string name, const RequestChoices& choices, PageRequest call,
                      AnswerHandlers handlers);

// The call under the wait window ("290=" as text and caption, the bar at `progress`), which closes as
// soon as the call has returned, before anything is shown. Cancel in it only closes it.
ws::CallResult CallUnderWaitWindow(ws::ServiceContext& service, ws::Operation operation,
                                   const ws::TokenWsRequest& request, ws::Reporting reporting, int progress);

// The token serial as the service knows it, read from the token now; empty when it cannot be read.
std::wstring ReadTokenSerial();

}  // namespace pages
