#pragma once

#include <functional>

// The toolkit started in a bench's own process as the program starts it (no accessibility bridge, the
// settings kept in memory, X11), given the program's name only (it would take a child's arguments for
// its own), and the job run on its event loop. Returns the job's status, or 1 when the toolkit does not
// start (run under xvfb-run).
namespace uibench {

int RunWithToolkit(char** argv, const std::function<int()>& job);

}  // namespace uibench
