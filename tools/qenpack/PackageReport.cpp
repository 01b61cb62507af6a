/*
 * ExaminePackage reads a package image field by field from the block it finds and records each
 * value into a PackageReport, keeping in fault only the first reason found. Header fields and
 * branding lists are read even when a check fails, so inspect can still show them; the member
 * table and content hash are read only once the block layout checks out. Members are deciphered
 * only when every header check passed, and their contents feed the niche terms, the endpoints and,
 * when asked for, the file list.
 */
#include "qenpack/PackageReport.h"

#include "package/BlockCipher.h"
#include "package/PackageDigest.h"
#include "package/PackageFormat.h"
#include "package/PackageSecrets.h"
#include "package/RequiredSiteFiles.h"
#include "package/SiteNiche.h"
#include "videos/FeedText.h"
#include "web/EndpointsFile.h"

namespace qen {

namespace {

std::vector<std::string> MemberNames(const PackageReport& report) {
    std::vector<std::string> names;
    for (const auto& row : report.members) names.push_back(row.name);
    return names;
}

}  // namespace

PackageReport ExaminePackage(std::string_view image, bool withFiles) {
    PackageReport report;
    const std::optional<std::size_t> start = FindBlockStart(image, BlockMarker());
    if (!start) {
        report.fault = "no package block found";
        return report;
    }
    report.blockFound = true;
    report.blockStart = *start;
    const std::size_t s = *start;
    // Every offset is relative to the block start s, so a block behind a program reads the same as
    // a bare .qen.
    report.dataLength = ReadWord(image, s + block::kDataLength);
    report.memberCount = ReadWord(image, s + block::kMemberCount);
    report.toolWord = ReadWord(image, s + block::kToolWord);
    report.maxSideBanners = ReadWord(image, s + block::kMaxSideBanners);
    report.title = ReadTextField(image, s + block::kTitle, block::kTextFieldSize);
    report.settingsName = ReadTextField(image, s + block::kSettingsName, block::kTextFieldSize);
    report.footerName = ReadTextField(image, s + block::kFooterName, block::kTextFieldSize);
    report.footerLink = ReadTextField(image, s + block::kFooterLink, block::kTextFieldSize);
    report.storedDigest = ReadTextField(image, s + block::kDigest, block::kDigestSize + 4);
    // The digest counts as matching only when the word after it is zero and the keyed digest over
    // the digested span equals the stored text.
    report.digestMatches =
        ReadWord(image, s + block::kDigestEnd) == 0 &&
        KeyedDigestsMatch(report.storedDigest,
                          ComputeKeyedPackageDigest(image.substr(s + block::kDigested, block::kDigestedSize)));

    report.recordedContentHash = std::string(image.substr(s + block::kContentHash, block::kContentHashSize));
    // The layout is checked against the whole image size before any member offset is used.
    const std::string layoutFault = CheckBlockLayout(image, s, image.size());
    if (layoutFault.empty()) {
        report.contentHash = CheckContentHash(image, s);
        for (const PackageMember& member : ReadMemberTable(image, s))
            report.members.push_back({member.offset, member.size, member.name});
    }

    auto list = [&](std::size_t at, std::size_t size, std::vector<BrandingPair>& pairs, const char* name) {
        auto parsed = ParseBrandingPairs(ReadTextField(image, s + at, size));
        if (parsed)
            pairs = std::move(*parsed);
        else if (report.fault.empty())
            report.fault = std::string("the ") + name + " list is not formatted correctly";
    };

    // The order decides which fault wins: digest, layout, empty table, content hash, then a
    // repeated name; a branding list fault, set by list below, only fills fault when none of these
    // did.
    if (!report.digestMatches)
        report.fault = "the header digest does not match";
    else if (!layoutFault.empty())
        report.fault = layoutFault;
    else if (report.memberCount == 0)
        report.fault = "the package holds no files";
    else if (report.contentHash == ContentHashCheck::Differs)
        report.fault = "the files or their table changed after the package was made (content hash differs)";
    else if (const auto twice = RepeatedName(MemberNames(report)))
        report.fault = "the package holds two files named \"" + *twice + "\"";
    list(block::kTopBanners, block::kTopBannersSize, report.branding.topBanners, "top banners");
    list(block::kSideBanners, block::kSideBannersSize, report.branding.sideBanners, "side banners");
    list(block::kMenuTextLinks, block::kMenuTextLinksSize, report.branding.menuTextLinks, "menu text links");
    // Any fault returns here before deciphering, so the code below runs only when header, layout,
    // hash, names and branding lists all passed.
    if (!report.fault.empty()) return report;

    // The data begins at kData within the block and runs dataLength bytes; a copy is deciphered in
    // place.
    std::string data(image.substr(s + block::kData, report.dataLength));
    BlowfishCipher cipher(PackageCipherKey());
    auto* bytes = reinterpret_cast<std::uint8_t*>(data.data());
    cipher.Decrypt(bytes, data.size(), bytes);

    for (const auto& row : report.members) {
        std::string bytesOf;
        // Member offsets count from the block start, so subtracting kData gives the index into the
        // deciphered data; a member at offset 0 is left with no bytes.
        if (row.offset != 0) bytesOf = data.substr(row.offset - block::kData, row.size);
        if (row.name == "SiteNiche.txt" || row.name == "siteniche.txt") {
            std::string niche, category;
            std::vector<std::string> words;
            const std::string nicheFault =
                ParseSiteNicheText(bytesOf.substr(0, bytesOf.find('\0')), niche, category, words);
            if (!nicheFault.empty() && report.fault.empty()) report.fault = row.name + ": " + nicheFault;
            // Each call yields the next term of niche, and the loop ends at the first empty one.
            for (std::string term = NextKeyword(niche); !term.empty(); term = NextKeyword(niche))
                report.terms.push_back(term);
        }
        if (row.name == "endpoints.txt") {
            EndpointsFile endpoints = ParseEndpointsFile(bytesOf);
            if (endpoints.faultyLine && report.fault.empty())
                report.fault = EndpointsFault(endpoints);
            report.endpoints = std::move(endpoints.values);
        }
        if (withFiles) report.files.push_back({row.name, std::move(bytesOf)});
    }
    // The required site files are checked by name after the pass, so their fault ranks below a
    // niche or endpoints fault found in it.
    if (const std::string missing = MissingSiteFiles(MemberNames(report)); !missing.empty() && report.fault.empty())
        report.fault = "the package has no " + missing;
    // A late fault empties files, so deciphered files come back only from a package with no fault
    // at all.
    if (!report.fault.empty()) report.files.clear();
    return report;
}

}  // namespace qen
