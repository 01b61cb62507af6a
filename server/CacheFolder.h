#pragma once
// The gateway's cache folder: what it holds is served to every user, so it must be the
// gateway's alone. A folder that is missing is made, open to its owner only.
#include <string>

#include "base/Path.h"

namespace qen::gateway {

// Empty when the folder can be used; otherwise why not. A folder another user owns, or one
// that others may write in, is refused: an entry planted there would be served, and a link
// planted there could turn a save into a write elsewhere. The folder may be reached through
// a link (systemd's CacheDirectory= with DynamicUser= is one).
std::string UseCacheFolder(const Path& folder);

}  // namespace qen::gateway
