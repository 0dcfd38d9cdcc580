#include "app/request_frame.h"

#include "core/lang_text.h"
#include "ui/wait_dialog.h"
#include "ws/refusal_notice.h"

ws::CallResult CallInFrame(const std::string& endpoint, const std::wstring& tokenSerial, ws::Operation operation,
                           const ws::TokenWsRequest& request) {
  ws::ServiceContext service(endpoint, tokenSerial);
  const std::wstring wait = LangText(L"290=");
  int cancel = 1;
  CWaitDialog dialog(&cancel, wait.c_str(), wait.c_str());
  dialog.SetProgress(50);
  CWaitDialog::PumpMessages();
  ws::CallResult result = service.Call(operation, request, {.logFailure = true, .showRefusal = false});
  dialog.Close();
  if (result.refused()) ws::ShowRefusal(result.response->responseMessage.value_or(std::wstring()));
  return result;
}
