/*
 * Builds the HTML of the article list page and of the current-article page, and holds the tests
 * the list applies to ids, viewed keys and feed titles. ArticlesPageText walks the feed entries,
 * skips those IsListed rejects, marks each one whose id is in the viewed-keys string, falls back
 * to the empty-list text when nothing was listed, and then appends the saved articles under their
 * own heading. Each shown title goes through ArticleTitleText (CDATA removed), then
 * ArticleDisplayTitle (lowercased, first letter raised), then markup escaping. Both pages are
 * finished by the site's FillPage with the niche's page title.
 */
#include "articles/ArticlePages.h"

#include "articles/ArticleText.h"
#include "base/LinkNames.h"
#include "package/ContentSite.h"
#include "text/HtmlText.h"
#include "text/TextOps.h"
#include "web/Endpoints.h"
#include "web/SiteLabels.h"

namespace qen {

namespace {

// Used twice on the current-article page: once in the footer of the body and once as a separate
// FillPage argument.
const std::string kBackLink = std::string("<a href='") + link::kGoBack + "'>Go back to article list</a>";


// Entries without an id to link or with a title of one character are not listed. The title
// is measured as the feed gave it: a CDATA section around one letter is listed.
bool IsListed(std::string_view id, std::string_view title) { return IsUsableArticleId(id) && title.size() > 1; }

// One list entry: a div of class linkClass holding an open-article command link for id, with the
// title cleaned and escaped before it is shown.
std::string ListLine(std::string_view linkClass, std::string_view id, std::string_view title) {
    std::string line = "<div class='";
    line.append(linkClass).append("'><a href='").append(CommandLink(link::kOpenArticle, id)).append("'>");
    line.append(EscapeMarkupKeepingReferences(ArticleDisplayTitle(ArticleTitleText(title))));
    line.append("</a></div><BR>");
    return line;
}

// The label stands in both sentences; the built-in one reads "EzineArticles" in the
// second, as the directory's users knew it.
std::string EmptyListText(const std::string& label) {
    const std::string site = label == kArticleSiteLabel ? "EzineArticles" : label;
    return "<font color=#b00000><b>There are no articles in the " + label +
           " article feed<br><br><br>There may be a problem accessing the " + site + " site<br><br><br>"
           "Please try again later<br><br></b></font>";
}

std::string PageTitle(const ContentSite& site) {
    return site.Niche + " Articles";
}

}  // namespace

// The empty id is refused first; otherwise every character must pass IsIdCharacter, so a single
// bad character refuses the whole id.
bool IsUsableArticleId(std::string_view id) {
    if (id.empty()) return false;
    for (char c : id)
        if (!IsIdCharacter(c)) return false;
    return true;
}

// viewedKeys holds ids separated by blanks, with a blank at both ends as RecordViewed builds it,
// e.g. " 12 345 ". A match counts only with a blank on each side, so "12" is not found inside "
// 123 ". The search resumes at at + 1, so every occurrence is tried. A match at position 0 or at
// the very end never counts.
bool IsViewed(std::string_view viewedKeys, std::string_view id) {
    if (id.empty()) return false;
    for (std::size_t at = viewedKeys.find(id); at != std::string_view::npos; at = viewedKeys.find(id, at + 1)) {
        const std::size_t after = at + id.size();
        if (at > 0 && viewedKeys[at - 1] == ' ' && after < viewedKeys.size() && viewedKeys[after] == ' ') return true;
    }
    return false;
}

// The wrapper is removed only when it both opens and closes the title, and the rest is trimmed:
// "<![CDATA[ Tips ]]>" gives "Tips". The size test keeps the two marks from overlapping, so the
// substring length cannot go negative.
std::string ArticleTitleText(std::string_view title) {
    constexpr std::string_view open = "<![CDATA[";
    constexpr std::string_view close = "]]>";
    if (title.size() >= open.size() + close.size() && title.starts_with(open) && title.ends_with(close))
        return TrimWhitespace(title.substr(open.size(), title.size() - open.size() - close.size()));
    return std::string(title);
}

// The whole title is lowercased in cp1252 and only its first byte raised: "HOW TO Cook" becomes
// "How to cook".
std::string ArticleDisplayTitle(std::string_view title) {
    std::string shown = ToLowerCp1252(title);
    if (!shown.empty()) shown[0] = ToUpperLetterCp1252(shown[0]);
    return shown;
}

// ".xml" is cut first, then everything up to the first colon, then dashes become blanks:
// "health:weight-loss.xml" gives "weight loss".
std::string CategoryHeading(std::string_view categoryPath) {
    std::string_view path = categoryPath;
    if (path.ends_with(".xml")) path.remove_suffix(4);
    if (const std::size_t colon = path.find(':'); colon != std::string_view::npos) path.remove_prefix(colon + 1);
    std::string heading(path);
    for (char& c : heading)
        if (c == '-') c = ' ';
    return heading;
}

std::string ArticlesPageText(const std::vector<ArticleEntry>& feed, const UserData& data, const ContentSite& site) {
    std::string body;
    for (const ArticleEntry& entry : feed) {
        if (!IsListed(entry.id, entry.title)) continue;
        const bool viewed = IsViewed(data.ViewedArticleKeys, entry.id);
        body += ListLine(viewed ? "articlelinkviewed" : "articlelink", entry.id, entry.title);
    }
    // Also the text after a feed that did not load, since no entries were listed then.
    if (body.empty()) body = EmptyListText(ArticleSiteLabel());

    // Saved articles are listed even when the feed gave none; they always use the plain
    // "articlelink" class and are never marked as viewed.
    if (!data.SavedArticles.empty()) {
        body += "<BR><BR><BR><BR><BR><div class='articleheader'>Your Saved Articles</B></div><BR><BR>";
        for (const SavedArticle& saved : data.SavedArticles)
            if (IsListed(saved.key, saved.title)) body += ListLine("articlelink", saved.key, saved.title);
    }
    std::string heading = "<div class='articleheader'>The Most Recent <i>";
    heading.append(CategoryHeading(site.ArticleCategory)).append("</i> Articles</div>");
    return site.FillPage(body, "", heading, "", PageTitle(site));
}

// The body goes in as given; only the footer with the back link is appended to it.
std::string CurrentArticlePageText(std::string_view safeBody, std::string_view title, const ContentSite& site) {
    std::string body(safeBody);
    body.append("<BR><BR><DIV class='articlefootlinks'>").append(kBackLink).append("</DIV>");
    // The title line comes from the remote page as it stands: it shows as text.
    return site.FillPage(body, "", EscapeMarkupKeepingReferences(title), kBackLink, PageTitle(site));
}

}  // namespace qen
