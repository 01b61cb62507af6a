#pragma once
// Addresses found in feeds and pages: only web addresses are links; everything else (a
// "javascript:" or "file:" link, a page's own anchor) stays text.
#include <optional>
#include <string>
#include <string_view>

namespace qen::gateway::articles {

// Whether `address` begins with "http://" or "https://" (either case) and names a host.
bool IsWebAddress(std::string_view address);

// `reference` resolved against `base`, when the result is a web address. Blanks and
// characters an address cannot hold are percent-encoded first, as browsers do.
std::optional<std::string> ResolveWebAddress(std::string_view base, std::string_view reference);

std::string WithoutFragment(std::string_view address);

// The host of a web address, in lower case, without port or user.
std::string HostOf(std::string_view address);

}  // namespace qen::gateway::articles
