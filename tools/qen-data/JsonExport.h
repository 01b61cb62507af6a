#pragma once
// The user data as JSON, written as it is read from the file image: no document is built
// and every text is converted a piece at a time, so a file of any shape costs little more
// than its own image.
#include <iosfwd>

#include "store/UserDataFile.h"

namespace qen::qendata {

// Indented as nlohmann's dump(2) indents, ending with a line break; texts in UTF-8, a
// diary time also as a readable date.
void WriteStoreJson(const StoredUserData& data, std::ostream& out);

}  // namespace qen::qendata
