#pragma once
// The terms a gateway serves: a file of one term a line, as the runtime sends it in "q="
// (lower case, "-" between words: `qenpack terms` prints a package's). Blank lines and lines
// starting with "#" are skipped; blanks around a term are not part of it.
#include <set>
#include <string>
#include <variant>

#include "base/Path.h"

namespace qen::gateway {

// The terms, or why the file cannot be taken.
std::variant<std::set<std::string>, std::string> ReadTermsFile(const Path& file);

}  // namespace qen::gateway
