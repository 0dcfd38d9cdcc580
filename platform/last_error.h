#pragma once

#include <cstdint>

// The calling thread's last error, as the Windows services we stand in for keep it: set by our
// certificate and key stand-ins, read by their callers, and preserved across WriteLog.
std::uint32_t GetLastError();
void SetLastError(std::uint32_t error);
