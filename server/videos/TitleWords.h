#pragma once
// The words of a video title, for telling which videos are alike. A word is a run of
// letters and digits (a byte from 128 up counts as a letter, so a UTF-8 letter stays inside
// its word), ASCII letters lowered, one final "s" taken off a word of four letters or more
// ("waves" and "wave" are one word). Words shorter than three bytes and a few English words
// that say nothing of a video ("the", "with", "how", ...) are left out. Each word once.
#include <string>
#include <string_view>
#include <vector>

namespace qen::gateway {

std::vector<std::string> TitleWords(std::string_view title);

}  // namespace qen::gateway
