#pragma once

#include <string>
#include <string_view>

// The daily log: one file a day in the private temporary folder, "ZEL_KW_v1-YYYYMMDD.log".
// Each entry starts with the local time "MM/DD hh:mm:ss ", has every line feed of the format written
// as CR LF with further lines indented by fifteen blanks, and ends in CR LF. Never fails towards the
// caller and keeps the caller's last error and errno. Callable from any thread.
void WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The format of one entry: the time stamp followed by the caller's format with its line ends
// transformed as above (argument texts are expanded afterwards and stay as they are).
std::string FormatLogLine(std::string_view format);

// Today's local date as "%Y%m%d".
std::string GetTodayYmd();

// The path of the log file for the current day ("" when the private folder cannot be had).
std::string CurrentLogFilePath();
