/*
 * Keeps the handler under a mutex and calls a copy of it outside the lock, so a handler that
 * blocks, or that calls SetRefusalHandler, holds up neither other threads nor itself.
 */
#include "ws/refusal_notice.h"

#include <mutex>
#include <utility>

#include "core/log.h"
#include "platform/text_convert.h"

namespace ws {
namespace {

std::mutex g_handlerMutex;
RefusalHandler g_handler;

}  // namespace

void SetRefusalHandler(RefusalHandler handler) {
  std::lock_guard lock(g_handlerMutex);
  g_handler = std::move(handler);
}

void ShowRefusal(const std::wstring& responseMessage) {
  RefusalHandler handler;
  {
    std::lock_guard lock(g_handlerMutex);
    handler = g_handler;
  }
  if (handler) {
    handler(responseMessage);
  } else {
    WriteLog("Service refused the request: %s", WideToUtf8(responseMessage).c_str());
  }
}

}  // namespace ws
