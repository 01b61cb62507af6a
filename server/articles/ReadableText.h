#pragma once
// Text from a feed or a page as clean UTF-8. Feeds and pages come in broken encodings
// (a "UTF-8" feed written in cp1252, bytes libxml2 passes through in recover mode) and
// carry characters no page should hold.
#include <cstdint>
#include <string>
#include <string_view>

namespace qen::gateway::articles {

// UTF-8 as far as it is sound; a byte that starts no sound sequence is read as cp1252.
// Dropped: controls other than tab, line feed and carriage return, non-characters, byte
// order marks. C1 controls (U+0080 to U+009F) are read as the cp1252 characters they
// almost always are.
std::string ReadableUtf8(std::string_view bytes);

// The same for text known to be cp1252 (or ISO-8859-1, which pages mean by it).
std::string ReadableUtf8FromCp1252(std::string_view bytes);

// Runs of white space (no-break spaces too) become one blank; none at either end.
std::string CollapseWhitespace(std::string_view utf8);

// The number of characters (not bytes) of UTF-8 text.
std::size_t CharacterCount(std::string_view utf8);

// At most `limit` characters, cut at a blank where one is near, with "..." added when cut.
std::string CutAtWord(std::string_view utf8, std::size_t limit);

}  // namespace qen::gateway::articles
