#include "server/articles/PlainArticle.h"

#include "server/articles/ReadableText.h"
#include "text/TextEncoding.h"
#include "text/TextOps.h"

namespace qen::gateway::articles {

namespace {

// The formatter joins the lines of a text it finds hard-wrapped (more than two paragraph
// breaks and a line break every 100 characters or so), which lets links written on lines
// of their own flow within their paragraph again. Text lines are wrapped short enough to
// be found so.
constexpr std::size_t kWrapWidth = 64;
constexpr std::string_view kBreak = "\r\n";
constexpr std::string_view kParagraphBreak = "\r\n\r\n";

// Text as the formatter and the browser will show it, in UTF-8.
std::string EscapedText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 16);
    for (const char c : utf8) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '[': out += "&#91;"; break;
            case ']': out += "&#93;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    // The formatter removes this attribute text wherever it stands, and rewrites its
    // line-break marker; in an article's own words both stay.
    out = ReplaceAll(std::move(out), "rel=nofollow", "rel&#61;nofollow");
    return ReplaceAll(std::move(out), "(DSJZJKSH)", "&#40;DSJZJKSH)");
}

// An address as it stands between brackets and then inside a link's quotes: nothing
// that ends the brackets or the attribute, no "http://" after its start (the formatter
// would link that one on its own), "&" as a reference.
std::string EscapedAddress(std::string_view address) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '"' || c == '<' || c == '>' || c == '[' || c == ']' || c == '\'' ||
            c == '\\') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else if (c == '&') {
            out += "&amp;";
        } else {
            out += c;
        }
    }
    for (std::size_t at = out.find("http://", 1); at != std::string::npos; at = out.find("http://", at + 1))
        out.replace(at + 4, 1, "%3A");
    return ReplaceAll(std::move(out), "rel=nofollow", "rel%3Dnofollow");
}

std::string SystemText(std::string_view utf8) { return Utf8ToSystemText(utf8, Ampersands::Keep); }

// Breaks a line at blanks into lines of at most `width` bytes (a longer word stands alone).
void AppendWrapped(std::string& out, std::string_view line, std::size_t width) {
    while (line.size() > width) {
        std::size_t cut = line.rfind(' ', width);
        if (cut == std::string_view::npos || cut == 0) cut = line.find(' ', width);
        if (cut == std::string_view::npos) break;
        out.append(line.substr(0, cut)).append(kBreak);
        line.remove_prefix(cut + 1);
    }
    out.append(line);
}

// A line as the textarea holds it; wrapped at blanks when `wrap`, the link staying at the
// end of the last of its lines.
std::string LineText(const ArticleLine& line, bool wrap) {
    std::string words = SystemText(EscapedText(line.text));
    std::string link;
    if (!line.href.empty()) {
        const std::string linkWords = SystemText(EscapedText(line.linkText));
        // The formatter takes the rest of the line after "]", the blank included, as the
        // link's text, and only up to 100 characters of it.
        if (linkWords.size() + 1 <= kMaxLinkTextBytes) link = "[" + EscapedAddress(line.href) + "] " + linkWords;
        else words.append(words.empty() ? "" : " ").append(linkWords);
    }
    std::string out;
    if (wrap) AppendWrapped(out, words, kWrapWidth);
    else out = std::move(words);
    if (!link.empty()) out.append(out.empty() ? "" : " ").append(link);
    return out;
}

}  // namespace

void PlainArticle::Add(ArticleParagraph paragraph) {
    if (paragraph.empty()) return;
    for (const ArticleLine& line : paragraph) {
        const std::size_t linkLength = CharacterCount(line.linkText);
        textLength_ += CharacterCount(line.text) + linkLength;
        linkTextLength_ += linkLength;
    }
    paragraphs_.push_back(std::move(paragraph));
}

std::string TextareaText(std::string_view title, const PlainArticle& body, std::string_view original,
                         bool summaryOnly) {
    const std::string address = EscapedAddress(original);
    const std::size_t count = body.Paragraphs().size() + (summaryOnly ? 1 : 0);
    // With the break before the source line, N paragraphs make N paragraph breaks.
    const bool wrap = count > 2;
    std::string out = SystemText(EscapedText(CollapseWhitespace(title)));
    out.append(kParagraphBreak);
    for (const ArticleParagraph& paragraph : body.Paragraphs()) {
        for (std::size_t k = 0; k < paragraph.size(); ++k) {
            if (k > 0) out.append(kBreak);
            out.append(LineText(paragraph[k], wrap));
        }
        out.append(kParagraphBreak);
    }
    if (summaryOnly) out.append("[").append(address).append("] Read the whole article").append(kParagraphBreak);
    out.append("Article Source: <a href=\"").append(address).append("\">").append(address).append("</a>");
    return out;
}

std::string PublisherPage(std::string_view title, std::string_view textareaText) {
    std::string page =
        "<!DOCTYPE html>\r\n<html><head><meta charset=\"windows-1252\"><title>";
    page.append(SystemText(EscapedText(CollapseWhitespace(title))));
    page.append("</title></head>\r\n<body>\r\n<textarea rows=\"30\" cols=\"90\" readonly>");
    page.append(textareaText);
    page.append("</textarea>\r\n</body></html>\r\n");
    return page;
}

}  // namespace qen::gateway::articles
