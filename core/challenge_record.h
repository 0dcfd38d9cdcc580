#pragma once

#include <string>
#include <string_view>

// The record of the last offline PIN-reset challenge: the file "zel_rar11_v1_mgr.ini" in the private
// temporary folder, text lines in UTF-16LE without a byte-order mark, written and read through the C
// runtime's text-mode translation. Its line "RN= <challenge>" holds the last challenge; every other
// line is kept as it stands.

inline constexpr const char* kChallengeRecordFileName = "zel_rar11_v1_mgr.ini";

// The record's text with the challenge put in: the value after the first "RN= " (up to the line feed
// or the end) replaced, an empty value too; without such a line, "RN= <challenge>" and a line feed
// added, after a line feed when the text is not empty.
std::wstring WithChallengeRecorded(std::wstring_view content, std::wstring_view challenge);

// Records the challenge in the file at path (a missing file counts as empty). The new content is
// written beside the file and then takes its place, so a failure leaves the old file whole. False
// (logged) when the file is read-only (without its owner's write permission, or not writable by this
// process), cannot be read, or the new one cannot be written.
bool RecordChallenge(const std::string& path, std::wstring_view challenge);
