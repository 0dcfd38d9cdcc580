#pragma once

#include <filesystem>
#include <optional>

// The test-bed module is configured by environment variables only.
namespace tokenbed {

// SoftHSM2 as Debian installs it; SoftHSM2 itself is configured through SOFTHSM2_CONF.
inline constexpr char kSoftHsmLibraryPath[] = "/usr/lib/softhsm/libsofthsm2.so";
inline constexpr char kSoftHsmConfigVariable[] = "SOFTHSM2_CONF";

// Folder of the module's side files: labels, PIN counters and container names per token serial.
inline constexpr char kStateDirVariable[] = "KW_TOKEN_STATE_DIR";
// Control file through which a test or the demo inserts and removes tokens and injects failures.
inline constexpr char kControlFileVariable[] = "KW_TOKEN_CONTROL";
// Maximum PIN tries for a token the module has no counters for yet (1 to 255; default 10).
inline constexpr char kUserPinTriesVariable[] = "KW_TOKEN_USER_PIN_TRIES";
inline constexpr char kSoPinTriesVariable[] = "KW_TOKEN_SO_PIN_TRIES";
inline constexpr int kDefaultPinTries = 10;

// The path a variable names; none when it is unset or empty.
std::optional<std::filesystem::path> PathFromEnv(const char* variable);

// The maximum tries a variable names; the default when it is unset or out of range.
int PinTriesFromEnv(const char* variable);

}  // namespace tokenbed
