/*
 * Answers the feed simulator's HTTP requests by path: keyword and related-video feeds, thumbnails,
 * the article directory's category feeds and pages, redirect and echo helpers, and, for anything
 * else, files from an optional folder. ChooseFault takes the request by non-const reference and
 * strips a "/fault/<mode>" prefix from its path, so it has to run before Respond sees that path.
 * ReplacementFor gives the body of the faults that replace the answer. Respond builds the normal
 * answer from the remaining path, using the articles_ member for article pages and the canonical
 * files_ root for files.
 */
#include "feedsim/Service.h"

#include <algorithm>
#include <cctype>
#include <variant>

#include "feedsim/Generated.h"
#include "feedsim/Thumbnail.h"
#include "files/FileIO.h"

namespace qen::feedsim {

namespace {

namespace fs = std::filesystem;

constexpr const char* kAtom = "application/atom+xml; charset=UTF-8";
constexpr const char* kHtml = "text/html; charset=UTF-8";
constexpr std::string_view kFaultPrefix = "/fault/";
constexpr std::string_view kRedirectPrefix = "/redirect/";
// 64 << 20 is 67,108,864 bytes; any larger file is answered with 404 rather than read into memory.
constexpr std::uintmax_t kLargestFile = 64u << 20;

Answer NotFound(const std::string& path) { return {404, kHtml, NotFoundPage(path)}; }

// Only these exact extension strings are matched; anything else, including no extension at all, is
// sent as octet-stream.
std::string ContentTypeOf(const fs::path& file) {
    const std::string extension = file.extension().string();
    if (extension == ".txt") return "text/plain";
    if (extension == ".html" || extension == ".htm") return kHtml;
    if (extension == ".xml") return "application/xml";
    return "application/octet-stream";
}

// Compares whole path components, not characters, so "/srv/files2" is not inside "/srv/files". It
// is true when every component of root matches the start of path.
bool IsInside(const fs::path& root, const fs::path& path) {
    auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return rootEnd == root.end();
}

Answer IndexPage() {
    std::string page =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>feedsim</title></head><body>\n"
        "<h1>feedsim</h1><p>A loopback stand-in for the video service, the article directory and the "
        "update server.</p>\n<ul>\n"
        "<li>/feeds/api/videos?q=TERM&amp;start-index=1&amp;max-results=50&amp;v=2&amp;format=5&amp;orderby=viewCount</li>\n"
        "<li>/feeds/api/videos/ID/related</li>\n<li>/vi/ID/0.jpg</li>\n"
        "<li>/category/Pets:Dog-Training.xml</li>\n<li>/ezinepublisher/?id=ID</li>\n"
        "<li>/qenruntime/version.txt and any other file of the --files folder</li>\n"
        "<li>/redirect/N/PATH (N redirects, then PATH), /redirect-to?url=URL, /echo (the request's headers)</li>\n"
        "</ul>\n<p>Faults:";
    for (const FaultInfo& info : AllFaults()) page += " /fault/" + std::string(info.name) + "/...";
    page += "</p>\n</body></html>\n";
    return {200, kHtml, page};
}

// Returns a pointer into request.params, valid as long as the request is, or null when the
// parameter is absent. An empty value still gives a non-null pointer.
const std::string* Param(const Request& request, const std::string& name) {
    auto found = request.params.find(name);
    return found == request.params.end() ? nullptr : &found->second;
}

Answer Redirect(std::string location) {
    // The location is escaped for the HTML body but stored unescaped in the location field.
    Answer answer{302, kHtml, "<!DOCTYPE html>\n<html><body>Moved to " + EscapeXml(location) + "</body></html>\n"};
    answer.location = std::move(location);
    return answer;
}

// "/redirect/3/x" sends on to "/redirect/2/x" and so on; "/redirect/1/x" to "/x".
std::optional<Answer> RedirectChain(const std::string& path) {
    // The count is the text between the prefix and the next slash. For example, "/redirect/12/a/b"
    // gives count "12" and rest "/a/b", so the answer points at "/redirect/11/a/b".
    const std::size_t countEnd = path.find('/', kRedirectPrefix.size());
    if (countEnd == std::string::npos) return std::nullopt;
    const std::string count = path.substr(kRedirectPrefix.size(), countEnd - kRedirectPrefix.size());
    // At most three digits keeps stoi in range and chains under 1000. A missing slash, non-digits
    // or a zero count give nullopt, which Respond turns into a 400.
    if (count.empty() || count.size() > 3 || !std::all_of(count.begin(), count.end(), ::isdigit)) return std::nullopt;
    const int left = std::stoi(count);
    if (left == 0) return std::nullopt;
    const std::string rest = path.substr(countEnd);
    return Redirect(left == 1 ? rest : std::string(kRedirectPrefix) + std::to_string(left - 1) + rest);
}

}  // namespace

// files_ is set only when the folder exists and canonicalizes. Otherwise it stays empty, and
// ServeFile answers 404 to every path.
Service::Service(const Path& filesFolder) {
    std::error_code error;
    if (!filesFolder.Empty()) {
        fs::path root = fs::canonical(fs::path(filesFolder.Bytes()), error);
        if (!error) files_ = root;
    }
}

std::optional<Fault> Service::ChooseFault(Request& request, Fault forRun) {
    // "/fault/drip/feeds/x" gives the name "drip" and leaves the path "/feeds/x". "/fault/drip"
    // with no further slash leaves the path "/". An unknown name gives nullopt, although the
    // prefix has already been stripped.
    if (request.path.starts_with(kFaultPrefix)) {
        const std::size_t nameEnd = request.path.find('/', kFaultPrefix.size());
        const std::string name = request.path.substr(
            kFaultPrefix.size(), nameEnd == std::string::npos ? std::string::npos : nameEnd - kFaultPrefix.size());
        request.path = nameEnd == std::string::npos ? "/" : request.path.substr(nameEnd);
        return FaultNamed(name);
    }
    // A keyword search for "fault-quota" picks the quota fault, while "fault-none" picks None and
    // so overrides the run's fault for this request.
    if (request.path == feeds::kVideosPath) {
        if (const std::string* term = Param(request, "q"); term && term->starts_with("fault-"))
            return FaultNamed(std::string_view(*term).substr(6));
    }
    return forRun;
}

std::optional<Answer> Service::ReplacementFor(Fault fault, const Request& request) {
    switch (fault) {
        case Fault::Quota: return Answer{feeds::kQuotaStatus, kAtom, feeds::QuotaAnswer()};
        case Fault::HtmlError: return Answer{503, kHtml, HtmlErrorPage()};
        case Fault::NotFound: return NotFound(request.path);
        case Fault::Empty: return Answer{200, kAtom, ""};
        case Fault::Huge: return Answer{200, kAtom, HugeFeed()};
        // None, and the faults that change how the answer is delivered rather than its content,
        // have no replacement body.
        case Fault::None:
        case Fault::Drip:
        case Fault::Hang:
        case Fault::Reset:
        case Fault::Truncate: break;
    }
    return std::nullopt;
}

Answer Service::BadRequest(const std::string& reason) {
    return {400, kHtml,
            "<!DOCTYPE html>\n<html><head><title>400 Bad Request</title></head>\n<body><h1>Bad Request</h1><p>" +
                EscapeXml(reason) + "</p></body></html>\n"};
}

Answer Service::Respond(const Request& request) {
    const std::string& path = request.path;
    // The root path serves the article view when an id parameter is present, and the index page
    // otherwise.
    if (path == "/") {
        if (const std::string* id = Param(request, "id"))
            return {200, kHtml, articles_.ArticleView(*id, request.host)};
        return IndexPage();
    }

    if (path == feeds::kVideosPath) {
        auto query = ParseKeywordQuery(request.params);
        // ParseKeywordQuery gives either a query or a reason string; a reason becomes a 400.
        if (auto* reason = std::get_if<std::string>(&query)) return BadRequest(*reason);
        return {200, kAtom, KeywordFeed(std::get<KeywordQuery>(query), request.host)};
    }
    if (const std::string videos = std::string(feeds::kVideosPath) + "/";
        path.starts_with(videos) && path.ends_with(feeds::kRelatedSuffix)) {
        if (const std::optional<std::string> id = feeds::RelatedVideoIdOf(path))
            return {200, kAtom, RelatedFeed(*id, request.host)};
        // min keeps the subtraction from wrapping when a short path makes the prefix and suffix
        // overlap; in that case the id reported in the 400 is empty.
        const std::size_t idLength = path.size() - std::min(path.size(), videos.size() + feeds::kRelatedSuffix.size());
        return BadRequest("not a video id: " + path.substr(videos.size(), idLength));
    }
    if (path.starts_with("/vi/")) {
        // "/vi/<id>/<name>.jpg"
        const std::size_t slash = path.find('/', 4);
        // Accepts only "/vi/<id>/<name>.jpg" with no slash after the name's slash. For example,
        // "/vi/abc/0.jpg" gives the id "abc". Other shapes, and ids that IsVideoId rejects, get a
        // 404.
        if (slash != std::string::npos && path.ends_with(".jpg") && path.find('/', slash + 1) == std::string::npos) {
            const std::string id = path.substr(4, slash - 4);
            if (IsVideoId(id)) return {200, "image/png", ThumbnailPng(id)};
        }
        return NotFound(path);
    }

    // The size check turns away the bare prefix; substr(10) drops the ten characters of
    // "/category/".
    if (path.starts_with("/category/") && path.size() > std::string_view("/category/").size())
        return {200, "application/rss+xml; charset=UTF-8", articles_.CategoryFeed(path.substr(10), request.host)};
    // The path is accepted with or without its trailing slash; a missing or empty id is a 400.
    if (path == "/ezinepublisher/" || path == "/ezinepublisher") {
        const std::string* id = Param(request, "id");
        if (!id || id->empty()) return BadRequest("the publisher page needs an article id");
        return {200, "text/html; charset=windows-1252", articles_.PublisherPage(*id, request.host)};
    }

    // Helpers for checking the client itself.
    if (path.starts_with(kRedirectPrefix)) {
        if (std::optional<Answer> redirect = RedirectChain(path)) return *redirect;
        return BadRequest("use /redirect/COUNT/PATH");
    }
    if (path == "/redirect-to") {
        const std::string* url = Param(request, "url");
        // The given URL is redirected to as it stands, with no check on its form.
        return url ? Redirect(*url) : BadRequest("use /redirect-to?url=URL");
    }
    if (path == "/echo") {
        std::string text;
        // Headers are listed one per line as "name: value", in the order the headers container
        // yields them.
        for (const auto& [name, value] : request.headers) text += name + ": " + value + "\n";
        return {200, "text/plain", text};
    }
    // Every path not matched above falls through to the files folder.
    return ServeFile(path);
}

Answer Service::ServeFile(const std::string& path) const {
    // A NUL byte or any ".." component is refused before the file system is touched.
    if (!files_ || path.find('\0') != std::string::npos) return NotFound(path);
    const fs::path relative = fs::path(path).relative_path();
    for (const fs::path& part : relative)
        if (part == "..") return NotFound(path);

    std::error_code error;
    // weakly_canonical resolves links in the existing part of the path, so the IsInside check
    // below sees where a link really leads. The result must also be a regular file, which turns
    // away folders.
    const fs::path file = fs::weakly_canonical(*files_ / relative, error);
    // Links inside the folder may not lead out of it.
    if (error || !IsInside(*files_, file) || !fs::is_regular_file(file, error)) return NotFound(path);
    const std::uintmax_t size = fs::file_size(file, error);
    // The size is checked before reading, so a large file is never loaded. A failed read is also
    // answered with 404.
    if (error || size > kLargestFile) return NotFound(path);

    std::optional<std::string> body = ReadFileBytes(Path(file.native()));
    if (!body) return NotFound(path);
    return {200, ContentTypeOf(file), std::move(*body)};
}

}  // namespace qen::feedsim
