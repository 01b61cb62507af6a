#include "server/videos/SourceTable.h"

#include "server/videos/InvidiousSource.h"
#include "server/videos/YouTubeSource.h"

namespace qen::gateway {

using Kind = SourceOption::Kind;

const std::vector<SourceRow>& SourceRows() {
    static const std::vector<SourceRow> rows = {
        {"youtube",
         "the YouTube Data API v3",
         {{"--key-file", "FILE", "the file holding the API key", Kind::File, true, ""},
          {"--api-base", "URL", "where the API is asked", Kind::WebAddress, false,
           "https://www.googleapis.com/youtube/v3"}},
         {{"--daily-searches", "searches", 100, "search calls a day (the API's own bucket of 100)"},
          {"--daily-units", "units", 10'000, "units a day for every other call (a video's title costs 1)"}},
         MakeYouTubeSource},
        {"invidious",
         "an Invidious instance's /api/v1",
         {{"--instance", "URL", "the instance's address", Kind::WebAddress, true, ""}},
         {},
         MakeInvidiousSource},
    };
    return rows;
}

const SourceRow* FindSourceRow(std::string_view name) {
    for (const SourceRow& row : SourceRows())
        if (row.name == name) return &row;
    return nullptr;
}

}  // namespace qen::gateway
