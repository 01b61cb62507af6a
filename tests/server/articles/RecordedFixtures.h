#pragma once
// The recorded feeds and pages of fixtures/ (see its README for where each comes from).
#include <string>

#include "fakes/TempDir.h"

namespace qen::test {

inline std::string Recorded(const std::string& name) { return ReadFile(std::string(QEN_ARTICLE_FIXTURES) + "/" + name); }

}  // namespace qen::test
