#pragma once

#include <string>
#include <string_view>
#include <vector>

// The sources that a name service switch configuration (the text of nsswitch.conf) names for a database
// ("passwd", "group"), in their order, without the actions between them ("[NOTFOUND=return]"). Read as
// the C library reads it, and wherever it may read more, more: the database's name in any case, every
// line of it, and an indented line without a name of its own as more of the line before it. Empty when
// no line names the database.
std::vector<std::string> NameServiceSources(std::string_view configuration, std::string_view database);
