#pragma once

#include <optional>
#include <string>
#include <string_view>

// Why a name service switch configuration (the text of nsswitch.conf) may have the C library read
// accounts or groups from other than local files: for passwd and group, and for initgroups where it is
// named (else it follows group), "files" must be the only source. Nothing when it is; else why, for
// the log, as "names ..." or "has a line ...", to follow the file's name.
//
// The text is read as the C library reads it, and where its reading is unclear, that is the answer:
// - a line whose first non-blank character is '#' names nothing; a '#' after a line's name is no
//   comment but a source's name (the C library tries to load a module of that name);
// - a line's name runs from its first non-blank character to a blank or a colon; the blanks and colons
//   after it lead to its sources, so a line needs no colon;
// - every line naming a database counts, its name compared in any case: this C library takes the last
//   line naming it exactly (older ones took the first) and leaves a last line without a line end
//   unread (the database then keeps the C library's default: local files for accounts and groups);
// - an action block ("[NOTFOUND=return]") after a source is left out. Where the C library cannot read
//   one as such (another word between the brackets, no closing bracket) it drops the whole file; where
//   one has no source before it, it reads no more of the list; and a byte that is neither printable
//   ASCII nor a blank may be a blank in one locale and not in another. Any of these, on a line that is
//   no comment, leaves the reading unclear.
std::optional<std::string> WhyNotLocalFilesAlone(std::string_view configuration);
