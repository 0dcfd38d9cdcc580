#pragma once

struct soap;

// The program's exit does not wait for the service: every call in flight is cut off, so that a worker
// waiting for an answer fails at once and ends, and no call made afterwards connects. One-way, for the
// whole process.
namespace ws {

// Cuts off the calls in flight (their connections are shut down; a call still connecting fails once
// it is connected) and makes every later call fail without connecting. From any thread.
void CutOffCalls();

// Follows the connections of a context made for the service's calls, so that CutOffCalls reaches them.
// Set up once per context, after its connection functions are in place: it wraps the ones it finds
// (every context of the program's calls has the same).
void FollowConnections(soap* context);

}  // namespace ws
