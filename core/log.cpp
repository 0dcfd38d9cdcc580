/*
 * Builds and appends dated log entries. WriteLog finds today's file through CurrentLogFilePath and
 * opens it for appending on each call. FormatLogLine turns the caller's format into an entry
 * format, and vfprintf expands the arguments into it. When no file can be opened, the entry goes
 * to stderr instead.
 */
#include "core/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "core/clock.h"
#include "platform/last_error.h"
#include "platform/temp_folder.h"

namespace {

constexpr char kLogPrefix[] = "ZEL_KW_v1";
// Matches the width of the "MM/DD hh:mm:ss " stamp (2+1+2+1+2+1+2+1+2+1 = 15), so continuation
// lines line up under the first line's text.
constexpr std::string_view kContinuationIndent = "               ";  // fifteen blanks

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

// The log is created readable by its owner only.
std::FILE* OpenForAppending(const std::string& path) {
  // Mode 0600 applies only when the file is created; an existing file keeps its permissions.
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "ab");
  // When fdopen fails nothing owns the descriptor, so it is closed here.
  if (file == nullptr) close(fd);
  return file;
}

}  // namespace

std::string GetTodayYmd() {
  const std::tm local = LocalTime(CurrentTime());
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &local);
  return text;
}

std::string CurrentLogFilePath() {
  const std::string folder = GetPrivateTempPath();
  if (folder.empty()) return {};
  return folder + kLogPrefix + "-" + GetTodayYmd() + ".log";
}

std::string FormatLogLine(std::string_view format) {
  const std::tm local = LocalTime(CurrentTime());
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%.2d/%.2d %.2d:%.2d:%.2d ", local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);

  std::string line = stamp;
  char previous = '\0';
  for (char current : format) {
    // Blanks are added only when another character follows a line feed, so a final line feed gets
    // no indent: "a\nb" becomes "a\r\n", fifteen blanks, then "b\r\n".
    if (previous == '\n') line += kContinuationIndent;
    // A CR LF already in the format is kept as is, not doubled.
    if (current == '\n' && previous != '\r') line += '\r';
    line += current;
    previous = current;
  }
  if (previous != '\n') line += "\r\n";
  return line;
}

void WriteLog(const char* format, ...) {
  // Saved first because opening and writing the file may change both values.
  const std::uint32_t savedLastError = GetLastError();
  const int savedErrno = errno;

  const std::string path = CurrentLogFilePath();
  std::FILE* file = path.empty() ? nullptr : OpenForAppending(path);
  std::FILE* out = file;
  if (!out) {
    out = stderr;
    // No line end is written after this message, so the entry follows on the same line.
    std::fputs("ERROR: no log file", out);
  }

  const std::string entryFormat = FormatLogLine(format ? format : "");
  va_list args;
  va_start(args, format);
  std::vfprintf(out, entryFormat.c_str(), args);
  va_end(args);

  if (file) {
    std::fclose(file);
  } else {
    std::fflush(out);
  }
  errno = savedErrno;
  SetLastError(savedLastError);
}
