#pragma once

#include <functional>
#include <string>

// How a refusal by the service reaches the user. The UI installs a handler that shows the service's
// responseMessage (formatted with "%s", caption "90=", error icon) over the main window; tests install
// their own. The handler runs on the thread that made the call (a worker, or the UI thread itself for
// the main window's tree actions), so a UI handler hands the message to the UI thread when it runs
// elsewhere and shows it directly when it runs there. Without a handler the refusal is only logged.
namespace ws {

using RefusalHandler = std::function<void(const std::wstring& responseMessage)>;

// Replaces the handler (an empty one removes it). Callable from any thread.
void SetRefusalHandler(RefusalHandler handler);

// Shows a refusal's message through the handler; an absent message is passed as empty text.
void ShowRefusal(const std::wstring& responseMessage);

}  // namespace ws
