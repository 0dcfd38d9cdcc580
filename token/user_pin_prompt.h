#pragma once

#include <functional>
#include <optional>
#include <string>

// How the key-container layer asks for the user PIN when the session is not logged in, as the token
// maker's provider shows its own PIN dialog. The application installs a prompt that shows its PIN page
// on the user-interface thread and waits for it; tests install one that answers. The prompt returns the
// PIN, or nothing when the user cancelled. It is called on the operation's own thread, never while the
// token lock is held.
using UserPinPrompt = std::function<std::optional<std::wstring>()>;

// Installs the prompt (an empty one removes it: operations that need a login then fail).
void SetUserPinPrompt(UserPinPrompt prompt);

// Logs the session in as the user with a PIN from the prompt. False, with the provider's last error,
// when there is no prompt, the user cancelled, the calling thread holds the token lock, or the login
// failed.
bool LogInWithPinPrompt();
