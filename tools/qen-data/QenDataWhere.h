#pragma once
// "qen-data where": the user data file a program or package uses for the user who asks,
// found by the program's own rule.
#include <string>

#include "common/CommandLineTool.h"

namespace qen {
class System;
}

namespace qen::qendata {

// Prints the ".lum" path that `packageOrProgram` (a ".qen" package, a program carrying its
// package, or a program with one package beside it) uses for this user. `system` says
// which folders the user may write.
int Where(const tool::CommandLineTool& tool, const std::string& packageOrProgram, System& system);

}  // namespace qen::qendata
