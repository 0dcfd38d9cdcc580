#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>

// A write over the user's file-size limit fails with EFBIG instead of ending the process (SIGXFSZ
// ignored); the program calls it once at start, before it writes any file. Processes it starts get the
// default back. False when the signal's handling could not be set.
bool TreatOversizedWritesAsErrors();

// The whole content of a file, or nothing when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::string& path);

// Replaces whatever is at the path (a file, a link) with a new file of the bytes that only its owner
// may read and write. False when it cannot be made or written whole (a partial file is removed).
bool WriteOwnerOnlyFile(const std::string& path, std::string_view bytes);

// Puts a file of the bytes at the path, replacing what is there only once the whole of it is written:
// a new file beside it is written, flushed and closed, each step checked, then renamed over the path.
// A path that is a symbolic link stands for the file the link names (at the end of a chain of links,
// existing or not): that file is replaced in its own folder and the link stays, as editors save. Links
// of other users than the user and the system are not followed (EACCES).
// Only a regular file is replaced: anything else at the end of the links (a folder, a fifo, a device
// node) fails with EISDIR or EEXIST and stays as it is.
// It keeps the mode of the file it replaces; a new one gets the user's umask. On any failure (a file
// over the user's size limit among them, EFBIG, once TreatOversizedWritesAsErrors ran) the new file is
// removed, what was at the path stays as it was, and errno tells why.
bool ReplaceFileWhole(const std::string& path, std::string_view bytes);

// The rest of an open stream, or nothing when a read fails (a folder, a failing device).
std::optional<std::string> ReadStreamBytes(std::istream& stream);
