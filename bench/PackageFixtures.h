/*
 * Builds the package benchmarks' sites in memory and writes each as a package block on disk.
 * Description gives both sites the same title, banners, menu links and eight base members.
 * DemoSite adds four banner pictures, and LargeSite adds pages and photos up to 100 members.
 * PackageFiles passes a description to MakePackageBlock and writes the block and a 1 MB program
 * file into a temporary folder of its own; it records a failure in `fault` instead of throwing.
 * Files keeps both packages for the rest of the process.
 */
#pragma once
// The package benchmarks' packages, made with the packaging tool's writer: the demo's
// make-up (12 files, about 100 KB) and the largest a package holds (100 files, 10 MB),
// each on disk beside a program file.
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "BenchFixtures.h"
#include "qenpack/PackageBlockWriter.h"

namespace qen::bench {

// 1,048,576 bytes.
constexpr std::size_t kMegabyte = 1 << 20;
// About the size of a stripped release build of the runtime.
constexpr std::size_t kProgramBytes = 1 << 20;

// Image-like bytes: a format signature, then noise (photos do not compress or repeat).
inline std::string Picture(std::size_t size, std::uint32_t seed, bool jpeg) {
    // The lengths are given outright because the JPEG signature holds a zero byte, which would end
    // a plain C string there.
    std::string bytes = jpeg ? std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) : std::string("\x89PNG\r\n\x1a\n", 8);
    // A fixed seed makes each file's bytes the same on every run. Each byte is the low 8 bits of a
    // 32-bit draw. When `size` is below the signature's length, the signature is still returned
    // whole.
    std::mt19937 random(seed);
    while (bytes.size() < size) bytes.push_back(static_cast<char>(random()));
    return bytes;
}

// Markup padded to about `size` bytes with paragraphs that each carry an outside link,
// so the site builder's substitutions have work to do on every page.
inline std::string Page(std::size_t size, int number, bool isTemplate) {
    std::string page =
        "<html><head><title>%%pagetitle%%</title><link rel=\"stylesheet\" href=\"style.css\">"
        "<script src=\"banners.js\"></script></head>\r\n<body><div id=\"header\"><img src=\"header.jpg\">"
        "<h1>TWX_REPLACE_EBOOKNAME - %%SiteNiche%%</h1></div>\r\n<div id=\"menu\"><a href=\"videos1.html\">Videos</a>"
        "<BR><a href=\"articles.html\">Articles</a><BR><a href=\"\">UserLink</a><BR></div>\r\n";
    // Only the template carries the post and top-bar tokens, and only its tail carries the
    // previous/next token.
    if (isTemplate) page += "<div id=\"top\">%%toplefttext%% | %%toprighttext%%</div><div id=\"posts\">%%videoposts%%</div>\r\n";
    const std::string tail =
        isTemplate ? "%%previousnext%%<div id=\"footer\"><a href=\"%%footerlink%%\" target=_blank>%%footertext%%</a>"
                     "</div></body></html>\r\n"
                   : "<div id=\"footer\"><a href=\"%%footerlink%%\" target=_blank>%%footertext%%</a></div></body></html>\r\n";
    // Paragraphs are added until page and tail together reach `size`, so the result overshoots by
    // less than one paragraph of about 200 bytes.
    for (int n = 1; page.size() + tail.size() < size; ++n) {
        page += "<p class=\"tip\">Tip " + std::to_string(number) + "." + std::to_string(n) +
                ": reward the behaviour you want within two seconds, keep sessions short and always end "
                "on a success. <a href=\"http://www.example.com/academy/tips/" +
                std::to_string(n) + "\" target=_blank>Read more</a></p>\r\n";
    }
    return page + tail;
}

// Grows by whole rules, so the sheet ends up to one rule line past `size`.
inline std::string StyleSheet(std::size_t size) {
    std::string css = "body { background: url(bg.png); font-family: Verdana, sans-serif; }\r\n";
    for (int n = 1; css.size() < size; ++n)
        css += ".tip" + std::to_string(n) + " { margin: 4px 0 8px 0; padding: 2px; color: #334455; }\r\n";
    return css;
}

inline const char* const kBannersScript =
    "var TopBannerUrls = new Array ();\nvar TopBannerLinks = new Array ();\n"
    "var SideBannerUrls = new Array ();\nvar SideBannerLinks = new Array ();\nvar MaxSideBanners = 5;\n"
    "function ShowBanners() {\n  var n = Math.floor(Math.random() * TopBannerUrls.length);\n"
    "  document.write('<a href=\"' + TopBannerLinks[n] + '\"><img src=\"' + TopBannerUrls[n] + '\"></a>');\n"
    "  for (var i = 0; i < SideBannerUrls.length && i < MaxSideBanners; ++i)\n"
    "    document.write('<a href=\"' + SideBannerLinks[i] + '\"><img src=\"' + SideBannerUrls[i] + '\"></a><BR>');\n"
    "}\n";

// The base that both sites share: three side banners of four are shown, and there are eight
// members.
inline qen::PackageDescription Description() {
    qen::PackageDescription site;
    site.title = "Dog Training Academy";
    site.settingsName = "DogTrainingAcademy";
    site.footerName = "Dog Training Academy";
    site.footerLink = "http://www.example.com/academy";
    site.maxSideBanners = 3;
    site.branding.topBanners = {
        {"https://www.example.com/banners/academy-top-728x90.jpg", "http://www.example.com/academy/enrol"},
        {"https://www.example.com/banners/puppy-school-728x90.jpg", "http://www.example.com/academy/puppy-school"}};
    site.branding.sideBanners = {
        {"https://www.example.com/banners/clicker-kit-160x120.jpg", "http://www.example.com/shop/clicker-kit"},
        {"https://www.example.com/banners/treat-pouch-160x120.jpg", "http://www.example.com/shop/treat-pouch"},
        {"https://www.example.com/banners/recall-course-160x120.jpg", "http://www.example.com/academy/recall-course"},
        {"https://www.example.com/banners/agility-day-160x120.jpg", "http://www.example.com/events/agility-day"}};
    site.branding.menuTextLinks = {{"Puppy School Classes", "http://www.example.com/academy/puppy-school"},
                                   {"Loose-Lead Walking Course", "http://www.example.com/academy/loose-lead"},
                                   {"Ask a Trainer", "http://www.example.com/academy/ask"}};
    site.members = {
        {"SiteNiche.txt", "dog training - cat - wolf\r\nhttp://www.example.com/articles/Pets:Dogs\r\n"},
        {"banners.js", kBannersScript},
        {"bg.png", Picture(686, 1, false)},
        {"header.jpg", Picture(5'303, 2, true)},
        {"help.html", Page(6'018, 0, false)},
        {"logo.png", Picture(6'329, 3, false)},
        {"style.css", StyleSheet(14'642)},
        {"template.html", Page(14'169, 0, true)},
    };
    return site;
}

// The demo site's make-up: 12 files, about 100 KB.
inline qen::PackageDescription DemoSite() {
    qen::PackageDescription site = Description();
    site.members.push_back({"banner-side1.jpg", Picture(9'727, 4, true)});
    site.members.push_back({"banner-side2.jpg", Picture(6'955, 5, true)});
    site.members.push_back({"banner-top1.jpg", Picture(14'388, 6, true)});
    site.members.push_back({"banner-top2.jpg", Picture(13'482, 7, true)});
    return site;
}

// As many files as a package holds, 10 MB in all: 46 pages of 25 KB, the rest photos.
inline qen::PackageDescription LargeSite() {
    qen::PackageDescription site = Description();
    std::size_t used = 0;
    for (const auto& member : site.members) used += member.data.size();
    constexpr int kPages = 46;
    // The bytes left after the base members and 46 pages of 25,000 bytes are split evenly over the
    // 46 photos that fill the package to 100 members. For example, 10,485,760 − 1,150,000 − about
    // 48,000 leaves about 9,288,000, or roughly 202,000 bytes per photo. Pages overshoot slightly,
    // so the total lands a little above 10 MB.
    const std::size_t photoBytes = (10 * kMegabyte - used - kPages * 25'000) / (100 - site.members.size() - kPages);
    // Each pass adds a page and a photo. Starting from 8 members, pass 46 brings the count to
    // exactly 100. Numbers below 10 get a leading zero, so names sort in order.
    for (int n = 1; site.members.size() < 100; ++n) {
        const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
        if (n <= kPages) site.members.push_back({"article" + number + ".html", Page(25'000, n, false)});
        // Keeps the count from passing 100 if a page has just filled the last place.
        if (site.members.size() < 100)
            site.members.push_back({"photo" + number + ".jpg", Picture(photoBytes, 100u + n, true)});
    }
    return site;
}

// A package on disk beside a program file.
struct PackageFiles {
    // On a failure, `fault` says why and the paths stay empty, so callers must check `fault`
    // before using the files.
    explicit PackageFiles(const qen::PackageDescription& description) : folder("package") {
        std::string error;
        std::optional<std::string> made = qen::MakePackageBlock(description, error);
        if (!made) {
            fault = "MakePackageBlock: " + error;
            return;
        }
        block = std::move(*made);
        programPath = folder.File("QenRuntime");
        packagePath = folder.File("site.qen");
        // The program file is noise from its own seed with a PNG signature, written without being
        // forced to disk.
        if (!WritePlainFile(programPath, Picture(kProgramBytes, 99, false)) || !WritePlainFile(packagePath, block))
            fault = "cannot write the package files";
    }

    TempFolder folder;
    std::string fault;
    std::string block;
    std::string programPath, packagePath;
};

// The first call builds both statics, the 10 MB package included, whichever one is asked for.
// Their folders are removed only when the process exits.
inline const PackageFiles& Files(bool large) {
    static const PackageFiles demo(DemoSite());
    static const PackageFiles big(LargeSite());
    return large ? big : demo;
}

}  // namespace qen::bench
