/*
 * Turns references found in feeds and pages into absolute web addresses. The reference is trimmed,
 * checked for length and percent-encoded, and libxml2's xmlBuildURI resolves it against the base,
 * which is encoded the same way. The result is kept only when IsWebAddress accepts it and it fits
 * kLongestAddress. HostOf and WithoutFragment cut parts out of an address by plain string search.
 */
#include "server/articles/WebAddress.h"

#include <libxml/uri.h>
#include <libxml/xmlmemory.h>

#include <memory>

#include "text/TextOps.h"

namespace qen::gateway::articles {

namespace {

// Checked both on the trimmed reference and on the resolved address, so neither a long input nor a
// long result gets through.
constexpr std::size_t kLongestAddress = 4096;

// Printable ASCII other than the blank and the listed delimiters passes Encoded unchanged. '%'
// counts as an address character, so an escape already present, such as %20, is not encoded a
// second time.
bool IsAddressCharacter(unsigned char c) {
    if (c <= 0x20 || c >= 0x7F) return false;
    switch (c) {
        case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}': case '[': case ']':
            return false;
        default:
            return true;
    }
}

// Percent-encodes byte by byte in upper-case hex: a blank becomes %20, and the UTF-8 bytes of 'é'
// (0xC3 0xA9) become %C3%A9.
std::string Encoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\t' || c == '\n' || c == '\r') continue;  // browsers drop these from addresses
        if (IsAddressCharacter(byte)) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

// Deleter that releases the string xmlBuildURI allocates with libxml2's own xmlFree when the
// unique_ptr goes.
struct XmlFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

}  // namespace

bool IsWebAddress(std::string_view address) {
    const std::string start = ToLowerAscii(address.substr(0, 8));
    std::size_t host = 0;
    if (start.starts_with("http://")) host = 7;
    else if (start.starts_with("https://")) host = 8;
    else return false;
    return host < address.size() && address[host] != '/' && address[host] != '?' && address[host] != '#';
}

std::optional<std::string> ResolveWebAddress(std::string_view base, std::string_view reference) {
    const std::string trimmed = TrimWhitespace(reference);
    // An empty or overlong reference gives no address rather than the base itself.
    if (trimmed.empty() || trimmed.size() > kLongestAddress) return std::nullopt;
    const std::string encodedReference = Encoded(trimmed);
    const std::string encodedBase = Encoded(base);
    const std::unique_ptr<xmlChar, XmlFree> resolved(
        xmlBuildURI(reinterpret_cast<const xmlChar*>(encodedReference.c_str()),
                    reinterpret_cast<const xmlChar*>(encodedBase.c_str())));
    // A null result from xmlBuildURI means it could not resolve, and that reads as no address.
    if (!resolved) return std::nullopt;
    std::string address(reinterpret_cast<const char*>(resolved.get()));
    // A reference such as "mailto:x" resolves to itself and is refused here, as is any result past
    // the length limit.
    if (!IsWebAddress(address) || address.size() > kLongestAddress) return std::nullopt;
    return address;
}

// Everything from the first '#' on is cut; with no '#', find gives npos and the whole address is
// kept.
std::string WithoutFragment(std::string_view address) {
    return std::string(address.substr(0, address.find('#')));
}

std::string HostOf(std::string_view address) {
    if (!IsWebAddress(address)) return {};
    std::string_view rest = address.substr(address.find("//") + 2);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    if (!rest.starts_with('[')) rest = rest.substr(0, rest.find(':'));
    return ToLowerAscii(rest);
}

}  // namespace qen::gateway::articles
