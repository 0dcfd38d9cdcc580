#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Starting another program, in place of the shell's "open": posix_spawn of the program's path with an
// argument vector, never through a shell, so no text is ever read as a command. The program runs in
// its own session in the working folder given, with the default signal handling, no blocked signals
// and none of this process's open files but the standard three; it is not waited for (a thread of
// this process reaps it when it ends).
namespace process_start {

struct Started {
  pid_t pid = -1;
  int error = 0;  // errno-style reason when it did not start
  explicit operator bool() const { return pid > 0; }
};

// The program gets its path as argument 0, then the arguments. A name without a "/" is looked up on
// PATH; a path is used as it stands (a relative one from this process's current folder, not from the
// working folder).
Started Start(const std::string& programPath, const std::vector<std::string>& arguments,
              const std::string& workingFolder);

// How a started program ended: its exit code, or -1 when a signal ended it (then the signal number).
struct Ended {
  int exitCode = 0;
  int signal = 0;
};

// As Start, and once the program has ended, onEnd runs on the reaping thread (never the UI thread).
Started Start(const std::string& programPath, const std::vector<std::string>& arguments,
              const std::string& workingFolder, std::function<void(const Ended&)> onEnd);

}  // namespace process_start
