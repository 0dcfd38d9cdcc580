#pragma once

// Whether the computer is online, in place of the system's connected-state query: the ForceOnline
// setting "1" or "0" gives the answer; otherwise the computer is online when a network interface other
// than loopback is up and running with an IPv4 or IPv6 address.
bool IsOnline();
