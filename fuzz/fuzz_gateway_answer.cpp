// A video service's answer, whatever it holds, becomes either a failure or a feed whose
// entries keep the id rule and whose titles cannot break out of their element; and every
// feed written is well-formed XML, as libxml2 (no network, no entities) reads it, with one
// entry per video.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "feeds/VideoFeedForms.h"
#include "server/videos/ServiceAnswers.h"

namespace {

// libxml2 reads the feed strictly: no recovery, no network, no entity expansion.
void CheckWellFormed(const std::string& feed, std::size_t entries) {
    xmlDocPtr document = xmlReadMemory(feed.data(), static_cast<int>(feed.size()), "feed.xml", "UTF-8",
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!document) std::abort();
    std::size_t found = 0;
    for (xmlNodePtr node = xmlDocGetRootElement(document)->children; node; node = node->next)
        if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST "entry")) ++found;
    xmlFreeDoc(document);
    if (found != entries) std::abort();
}

void CheckFeed(const qen::gateway::ServicePage& page) {
    if (page.kind != qen::gateway::AnswerKind::Videos) return;
    const std::string feed = qen::feeds::VideoFeedDocument(page.videos, "http://gw.example:8080");
    if (!feed.starts_with("<?xml")) std::abort();
    CheckWellFormed(feed, page.videos.size());
    for (const auto& video : page.videos) {
        if (!qen::feeds::IsVideoId(video.id)) std::abort();
        const std::string escaped = qen::feeds::FeedElementText(video.title);
        if (escaped.find('<') != std::string::npos || escaped.find('>') != std::string::npos) std::abort();
        if (feed.find("<title>" + escaped + "</title><yt:videoid>" + video.id + "</yt:videoid>") == std::string::npos)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    using namespace qen::gateway;
    CheckFeed(ReadYouTubeSearch(200, body));
    CheckFeed(ReadYouTubeSearch(403, body));
    CheckFeed(ReadInvidiousSearch(200, body));
    CheckFeed(ReadInvidiousRecommended(200, body));
    std::string title;
    ReadYouTubeVideo(200, body, title);
    std::vector<Video> one;
    AddVideo(one, "abcdefghijk", body);
    CheckFeed({AnswerKind::Videos, one, "", ""});
    return 0;
}
