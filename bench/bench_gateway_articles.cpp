// Main-text extraction of a 300 KB article page beside gumbo parsing the same page alone:
// the scoring, the cleaning and the writing of the text should cost no more than the
// parse itself (ratio <= 2). The page is the recorded ebb.org post grown to the size of
// today's pages: inline script and style in its head, a long sidebar of links, a longer
// article and a comment section.
#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <fstream>
#include <sstream>
#include <string>

#include "SideBySide.h"
#include "server/articles/MainText.h"

namespace {

std::string Recorded(const std::string& name) {
    std::ifstream file(std::string(QEN_ARTICLE_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// `text` with `insert` placed before the first `before`.
void InsertBefore(std::string& text, const std::string& before, const std::string& insert) {
    text.insert(text.find(before), insert);
}

std::string Between(const std::string& text, const std::string& begin, const std::string& end) {
    const std::size_t from = text.find(begin);
    return text.substr(from, text.find(end, from) + end.size() - from);
}

std::string LargeArticlePage() {
    std::string page = Recorded("ebb-org-post.html");
    std::string script = "<script>\n";
    while (script.size() < 100'000)
        script += "window.dataLayer=window.dataLayer||[];function gtag(){dataLayer.push(arguments);}gtag('js',new Date());\n";
    std::string style = "<style>\n";
    while (style.size() < 30'000) style += ".post p{margin:0 0 1em;line-height:1.5}.sidebar a{color:#036}\n";
    InsertBefore(page, "</head>", script + "</script>\n" + style + "</style>\n");

    const std::string tags = Between(page, "<li class=\"tier-1\"", "</ol>");
    std::string moreTags;
    for (int k = 0; k < 12; ++k) moreTags += tags.substr(0, tags.size() - 5);
    InsertBefore(page, "</ol>", moreTags);

    const std::string paragraphs = Between(page, "<p>\n                        The last 33 days",
                                           "other deplorable actions.\n                    </p>");
    InsertBefore(page, "<p class=\"bottomAttributionWithDate\">", paragraphs + paragraphs);

    std::string comments = "<div id=\"comments\" class=\"comment-list\">";
    for (int k = 0; comments.size() < 90'000; ++k)
        comments += "<div class=\"comment\"><div class=\"comment-author\"><a href=\"/u/" + std::to_string(k) +
                    "\">Reader " + std::to_string(k) + "</a></div><p>Thanks for writing this, it was a good read and "
                    "I agree with most of it, though not all.</p><a class=\"reply\" href=\"#r\">Reply</a></div>";
    InsertBefore(page, "<p id=\"footer\">", comments + "</div>");
    return page;
}

void BM_MainTextVsGumboParse(benchmark::State& state) {
    const std::string page = LargeArticlePage();
    qen::bench::SideBySide rounds(state, qen::bench::Clock::ThreadCpu);
    const qen::bench::Side extract{[&] {
        const auto text = qen::gateway::articles::ExtractMainText(page, "http://ebb.org/bkuhn/blog/2019/10/15/x.html",
                                                                  "On Recent Controversial Events");
        benchmark::DoNotOptimize(text);
        return text.has_value();
    }};
    const qen::bench::Side parse{[&] {
        GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
        benchmark::DoNotOptimize(output);
        gumbo_destroy_output(&kGumboDefaultOptions, output);
        return true;
    }};
    for (auto _ : state)
        if (!rounds.Round(extract, parse)) state.SkipWithError("no main text found");
    rounds.Report();
    state.counters["page_kB"] = static_cast<double>(page.size()) / 1000;
}
BENCHMARK(BM_MainTextVsGumboParse)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
