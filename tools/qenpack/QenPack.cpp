/*
 * Runs the qenpack commands: RunQenPack answers help and version, then picks a command function by
 * the first argument. Each function works through a Command, which parses options and positionals
 * once, reads and writes files, and reports a failure by printing it and throwing a Failure
 * holding the exit code, which RunQenPack catches and returns. ExaminePackage judges every package
 * image, and Examine turns any fault into a rejection, so code after it sees only sound packages.
 * Build makes a package from a site folder; bind appends a package's block to a program.
 */
#include "qenpack/QenPack.h"

#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "articles/ArticleLinks.h"
#include "common/CommandLineTool.h"
#include "files/FileIO.h"
#include "package/PackageFormat.h"
#include "package/RequiredSiteFiles.h"
#include "package/SiteNiche.h"
#include "qenpack/BrandingFile.h"
#include "qenpack/PackageReport.h"
#include "qenpack/SiteFolder.h"
#include "text/CountText.h"
#include "web/EndpointsFile.h"

namespace qen {

const char* const kQenPackUsage =
    "usage:\n"
    "  qenpack build SITE_DIR -o NAME.qen [--title T] [--settings-name S] [--footer-name N]\n"
    "                [--footer-link URL] [--max-side-banners K] [--branding FILE]\n"
    "      makes a package of the files directly in SITE_DIR (SiteNiche.txt, template.html\n"
    "      and help.html at least)\n"
    "      -o NAME.qen            the package to write\n"
    "      --title T              the window's title and the program's name; it also replaces\n"
    "                             TWX_REPLACE_EBOOKNAME in the site's files, not the page header\n"
    "      --settings-name S      a name of its own for the settings, honoured only once the\n"
    "                             package is bound into a program (bind): it keeps its own\n"
    "                             terms, zoom, data and backup folders apart from other\n"
    "                             packages. A separate .qen shares the QenRuntime settings\n"
    "      --footer-name N        the footer reads \"Brought to you by N\" (with --footer-link)\n"
    "      --footer-link URL      where the footer links to; an http:// or https:// address\n"
    "      --max-side-banners K   how many side banners a page shows at once (0 to 999999,\n"
    "                             default 5)\n"
    "      --branding FILE        the top banners, side banners and menu text links\n"
    "  qenpack bind PROGRAM PACKAGE -o OUTPUT\n"
    "      writes OUTPUT: PROGRAM carrying PACKAGE, which it opens at every start\n"
    "  qenpack inspect FILE       shows the package's header, branding and files\n"
    "  qenpack terms FILE         prints the search terms of the package's niche, one a line, as\n"
    "                             the runtime asks for them (for qen-gateway --terms)\n"
    "  qenpack verify FILE        checks the package as the runtime will before it opens it\n"
    "  qenpack extract FILE DIR   writes the package's files into DIR (made if need be), never\n"
    "                             over a file that is there\n"
    "  qenpack --help | --version\n"
    "exit codes: 0 done, 1 damaged or rejected input, 2 usage or file errors\n";


namespace {

// Thrown only after the message was printed; code is the exit code RunQenPack returns.
struct Failure {
    int code;
};

// Holds the state of one run: the tool and the options and positionals from a single ParseOptions
// call; its failure methods never return, so code after a failed check may assume the check
// passed.
class Command {
public:
    explicit Command(const tool::CommandLineTool& tool) : tool_(tool) {}

    // A package, site or branding file that cannot be used.
    [[noreturn]] void Reject(const std::string& reason) { throw Failure{tool_.Error(tool::kRejected, reason)}; }
    // A file that cannot be read or written.
    [[noreturn]] void FileFault(const std::string& reason) {
        throw Failure{tool_.Error(tool::kUsageOrFile, reason)};
    }
    [[noreturn]] void Usage(const std::string& reason) { throw Failure{tool_.UsageError(reason)}; }

    std::ostream& Out() const { return tool_.Out(); }
    void Warn(const std::string& text) const { tool_.Error(tool::kDone, "warning: " + text); }

    // Returns only with a value, since an unreadable file throws through FileFault first.
    std::string Read(const std::string& path) {
        FileError error;
        std::optional<std::string> data = ReadFileBytes(Path(path), &error);
        if (!data) FileFault("cannot read " + path + ": " + error.Reason());
        return *data;
    }

    // The whole contents go to SaveFileSafely at once; options pass through unchanged, as bind
    // does with the program's mode.
    void Write(const std::string& path, std::string_view data, SaveOptions options = {}) {
        FileError error;
        if (!SaveFileSafely(Path(path), data, &error, options))
            FileFault("cannot write " + path + ": " + error.Reason());
    }

    // Options "--name value" and "-o value" after the positional arguments.
    void ParseOptions(const std::vector<std::string>& args, std::size_t from,
                      const std::vector<std::string>& allowed, std::size_t positionals) {
        // Every command passes 1 as from, so the command word is never taken as an argument.
        for (std::size_t i = from; i < args.size(); ++i) {
            const std::string& arg = args[i];
            // A lone "-" is positional; anything else starting with '-' must be a listed option
            // followed by its value, which is taken as it stands even when it begins with '-', as
            // in "-o -x.qen".
            if (arg.size() > 1 && arg[0] == '-') {
                bool known = false;
                for (const auto& name : allowed) known = known || name == arg;
                if (!known) Usage("unknown option " + arg);
                if (i + 1 >= args.size()) Usage("option " + arg + " needs a value");
                // A repeated option is a usage error rather than overriding the first value.
                if (options_.count(arg)) Usage("option " + arg + " given twice");
                options_[arg] = args[++i];
            } else {
                positional_.push_back(arg);
            }
        }
        // Positionals may sit before, between or after options; only their count is checked, once
        // all are gathered.
        if (positional_.size() != positionals) Usage("wrong number of arguments");
    }

    // An absent option gives fallback, empty by default, so callers treat an empty value as not
    // given and an option given as "" acts the same as an absent one.
    std::string Option(const std::string& name, const std::string& fallback = {}) const {
        auto found = options_.find(name);
        return found == options_.end() ? fallback : found->second;
    }
    // ParseOptions has already matched the count, so any index below it is in range.
    const std::string& Positional(std::size_t i) const { return positional_[i]; }

    // Returns a report only for a sound package; any fault is rejected with the file's path in
    // front.
    PackageReport Examine(const std::string& path, const std::string& image, bool withFiles) {
        PackageReport report = ExaminePackage(image, withFiles);
        if (!report.fault.empty()) Reject(path + ": " + report.fault);
        return report;
    }

private:
    const tool::CommandLineTool& tool_;
    std::map<std::string, std::string> options_;
    std::vector<std::string> positional_;
};

// At most six digits, so the largest value is 999999 and stoul cannot overflow; "007" reads as 7,
// while "", "-1" and "1000000" are usage errors.
std::uint32_t ParseCount(Command& command, const std::string& text) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        command.Usage("--max-side-banners needs a whole number from 0 to 999999, not \"" + text + "\"");
    return static_cast<std::uint32_t>(std::stoul(text));
}

// The footer's link lands in an attribute of every page: a plain web address only, with
// nothing that could end the attribute.
bool IsFooterAddress(std::string_view address) {
    // PlainWebOrigin judges the address itself; quotes and angle brackets are refused on top of
    // that.
    return PlainWebOrigin(address) && address.find_first_of("\"'<>") == std::string_view::npos;
}

void Build(Command& command, const std::vector<std::string>& args) {
    // Exactly one positional, the site folder; every option may be left out except -o, which is
    // checked next.
    command.ParseOptions(args, 1,
                         {"-o", "--title", "--settings-name", "--footer-name", "--footer-link",
                          "--max-side-banners", "--branding"},
                         1);
    const std::string output = command.Option("-o");
    if (output.empty()) command.Usage("build needs -o NAME.qen");

    std::string error;
    PackageDescription description;
    description.title = command.Option("--title");
    description.settingsName = command.Option("--settings-name");
    description.footerName = command.Option("--footer-name");
    description.footerLink = command.Option("--footer-link");
    // An empty footer link is left empty; the address check applies only when one was given.
    if (!description.footerLink.empty() && !IsFooterAddress(description.footerLink))
        command.Usage("--footer-link needs an http:// or https:// address, not \"" + description.footerLink + "\"");
    const std::string sides = command.Option("--max-side-banners");
    // Left out, maxSideBanners keeps the value PackageDescription starts with.
    if (!sides.empty()) description.maxSideBanners = ParseCount(command, sides);
    if (const std::string brandingPath = command.Option("--branding"); !brandingPath.empty()) {
        // error is shared by ParseBrandingFile and MakePackageBlock, and each reads it only right
        // after its own call failed.
        auto lists = ParseBrandingFile(command.Read(brandingPath), error);
        if (!lists) command.Reject(brandingPath + ": " + error);
        description.branding = std::move(*lists);
    }

    SiteFolderError siteError;
    auto files = ReadSiteFolder(Path(command.Positional(0)), siteError);
    // A folder or file that cannot be read is a file error; any other reason the folder is refused
    // is a rejection.
    if (!files && siteError.unreadable) command.FileFault(siteError.reason);
    if (!files) command.Reject(siteError.reason);
    std::vector<std::string> names;
    for (const PackageFile& file : *files) names.push_back(file.name);
    // MissingSiteFiles is the same test ExaminePackage runs, so a folder without these files is
    // refused before any package is made.
    if (const std::string missing = MissingSiteFiles(names); !missing.empty())
        command.Reject(command.Positional(0) + " has no " + missing + "; the runtime cannot show a site without it");
    for (const PackageFile& file : *files) {
        // endpoints.txt and the niche file get the same parses ExaminePackage gives them, so a bad
        // one is refused now rather than when the package is read.
        if (file.name == "endpoints.txt") {
            const EndpointsFile endpoints = ParseEndpointsFile(file.data);
            if (endpoints.faultyLine) command.Reject(EndpointsFault(endpoints));
        }
        // Both spellings of the niche file name are checked, as ExaminePackage accepts both.
        if (file.name != "SiteNiche.txt" && file.name != "siteniche.txt") continue;
        std::string niche, category;
        std::vector<std::string> words;
        const std::string fault =
            ParseSiteNicheText(std::string_view(file.data).substr(0, file.data.find('\0')), niche, category, words);
        if (!fault.empty()) command.Reject(file.name + ": " + fault);
    }
    // The files are moved into the description only after every check passed.
    description.members = std::move(*files);

    // The block is the whole package file, so its size is the byte count printed below.
    auto block = MakePackageBlock(description, error);
    if (!block) command.Reject(error);
    command.Write(output, *block);
    command.Out() << "wrote " << output << ": " << CountText(description.members.size(), "file", "files") << ", "
                 << CountText(block->size(), "byte", "bytes") << "\n";
}

void Bind(Command& command, const std::vector<std::string>& args) {
    command.ParseOptions(args, 1, {"-o"}, 2);
    const std::string output = command.Option("-o");
    if (output.empty()) command.Usage("bind needs -o OUTPUT");
    const std::string& programPath = command.Positional(0);
    const std::string& packagePath = command.Positional(1);
    const std::string program = command.Read(programPath);
    // A program that already carries a block is refused, so an output never holds two;
    // ExaminePackage is used here only for blockFound.
    if (ExaminePackage(program, false).blockFound) command.Reject(programPath + " already carries a package");
    const std::string package = command.Read(packagePath);
    // The package must be sound; its block is then cut out from blockStart over header and data,
    // so anything before it, such as a program it was bound to, is left behind.
    const PackageReport report = command.Examine(packagePath, package, false);
    const std::string_view blockBytes =
        std::string_view(package).substr(report.blockStart, block::kData + std::size_t(report.dataLength));
    // The branded program runs like the program it was made from.
    std::error_code error;
    // Only the permission bits are kept; when the program's status cannot be read, 0755 is used
    // instead.
    const auto mode = static_cast<unsigned>(std::filesystem::status(programPath, error).permissions()) & 0777;
    // The output is the program's bytes with the package block appended at the end.
    command.Write(output, program + std::string(blockBytes), SaveOptions{error ? 0755u : mode, true});
    command.Out() << "wrote " << output << ": " << programPath << " with " << packagePath << "\n";
}

void PrintList(std::ostream& out, const char* name, const std::vector<BrandingPair>& pairs) {
    // The count comes first, then one line per pair, each half passed through Printable.
    out << name << ": " << pairs.size() << "\n";
    for (const auto& [first, second] : pairs)
        out << "  " << tool::Printable(first) << " | " << tool::Printable(second) << "\n";
}

std::string ContentHashLine(const PackageReport& report) {
    // All-zero bytes are shown as none recorded before any hex is made.
    if (report.recordedContentHash.find_first_not_of('\0') == std::string::npos) return "none recorded";
    static constexpr char kDigits[] = "0123456789abcdef";
    // Each byte gives two lower-case hex digits, high nibble first: byte 0xA7 becomes "a7", so 32
    // bytes give 64 characters.
    std::string hex;
    for (const char c : report.recordedContentHash) {
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0x0F];
    }
    switch (report.contentHash) {
        case ContentHashCheck::Matches: return hex + " (matches)";
        case ContentHashCheck::Differs: return hex + " (DOES NOT MATCH)";
        case ContentHashCheck::NotRecorded: break;
    }
    // NotRecorded is the report's starting value, left in place when ExaminePackage skipped the
    // check because the layout was unsound.
    return hex + " (not checked: the layout is unsound)";
}

void Inspect(Command& command, const std::vector<std::string>& args) {
    command.ParseOptions(args, 1, {}, 1);
    const std::string& path = command.Positional(0);
    const std::string image = command.Read(path);
    const PackageReport report = ExaminePackage(image, false);
    // Only a missing block stops inspect before printing; other faults are shown after the
    // details, so a damaged package can still be looked over.
    if (!report.blockFound) command.Reject(path + ": " + report.fault);
    using tool::Printable;
    std::ostream& out = command.Out();
    out << "block start:      " << report.blockStart << (report.blockStart > 0 ? " (behind a program)" : "") << "\n"
        << "data length:      " << report.dataLength << "\n"
        << "member count:     " << report.memberCount << "\n"
        << "tool word:        " << report.toolWord << "\n"
        << "max side banners: " << report.maxSideBanners << "\n"
        << "title:            " << Printable(report.title) << "\n"
        << "settings name:    " << Printable(report.settingsName) << "\n"
        << "footer name:      " << Printable(report.footerName) << "\n"
        << "footer link:      " << Printable(report.footerLink) << "\n"
        << "header digest:    " << Printable(report.storedDigest)
        << (report.digestMatches ? " (matches)" : " (DOES NOT MATCH)") << "\n"
        << "content hash:     " << ContentHashLine(report) << "\n";
    PrintList(out, "top banners", report.branding.topBanners);
    PrintList(out, "side banners", report.branding.sideBanners);
    PrintList(out, "menu text links", report.branding.menuTextLinks);
    out << "hosts:" << (report.endpoints.empty() ? " the built-in ones (no endpoints.txt)" : "") << "\n";
    for (const auto& [key, value] : report.endpoints) out << "  " << key << "=" << Printable(value) << "\n";
    out << "terms (as the runtime sends them in q=):\n";
    for (const std::string& term : report.terms) out << "  " << Printable(term) << "\n";
    out << "members:\n";
    for (const auto& row : report.members)
        out << "  " << row.offset << "\t" << row.size << "\t" << Printable(row.name) << "\n";
    // The status line appears only for a sound package; otherwise the run ends rejected after
    // everything was printed.
    if (!report.fault.empty()) command.Reject(path + ": " + report.fault);
    out << "status: OK\n";
}

void Terms(Command& command, const std::vector<std::string>& args) {
    command.ParseOptions(args, 1, {}, 1);
    const std::string& path = command.Positional(0);
    // Examine rejects any fault, so terms are printed only from a sound package.
    const PackageReport report = command.Examine(path, command.Read(path), false);
    for (const std::string& term : report.terms) command.Out() << tool::Printable(term) << "\n";
}

void Verify(Command& command, const std::vector<std::string>& args) {
    command.ParseOptions(args, 1, {}, 1);
    const std::string& path = command.Positional(0);
    const PackageReport report = command.Examine(path, command.Read(path), false);
    // Examine has already rejected a differing hash, so any result but Matches here is
    // NotRecorded.
    command.Out() << path << ": OK (" << CountText(report.memberCount, "file", "files")
                  << (report.contentHash == ContentHashCheck::Matches
                          ? ")\n"
                          : "; no content hash recorded, so only the header is checked)\n");
}

void Extract(Command& command, const std::vector<std::string>& args) {
    command.ParseOptions(args, 1, {}, 2);
    const std::string& path = command.Positional(0);
    const Path folder(command.Positional(1));
    // withFiles is set, and Examine rejects any fault, so report.files holds every deciphered
    // member.
    const PackageReport report = command.Examine(path, command.Read(path), true);
    std::error_code error;
    // create_directories reports no error when the folder already exists, so extracting into an
    // existing folder works as long as none of its files clash.
    std::filesystem::create_directories(folder.Bytes(), error);
    if (error) command.FileFault("cannot create " + folder.Bytes() + ": " + error.message());
    // Only new files are written, never over a file or through a link that was there;
    // a run that cannot finish takes back the files it made.
    std::vector<Path> made;
    for (const PackageFile& file : report.files) {
        const Path target = folder / file.name;
        FileError why;
        if (!WriteNewFile(target, file.data, &why)) {
            // Only files this run made are removed; the folder and any directories made above
            // stay, and removal errors are ignored.
            for (const Path& done : made) std::filesystem::remove(done.Bytes(), error);
            command.FileFault("cannot write " + target.Bytes() + ": " + why.Reason());
        }
        made.push_back(target);
    }
    command.Out() << "extracted " << CountText(report.files.size(), "file", "files") << " into " << folder.Bytes() << "\n";
}

}  // namespace

// Help and version are answered before the Command is made; each command function either returns,
// giving kDone, or throws.
int RunQenPack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const tool::CommandLineTool tool("qenpack", kQenPackUsage, out, err);
    if (auto answered = tool.AnswerHelpOrVersion(args)) return *answered;
    Command command(tool);
    try {
        if (args.empty()) command.Usage("no command given");
        const std::string& name = args[0];
        if (name == "build")
            Build(command, args);
        else if (name == "bind")
            Bind(command, args);
        else if (name == "inspect")
            Inspect(command, args);
        else if (name == "terms")
            Terms(command, args);
        else if (name == "verify")
            Verify(command, args);
        else if (name == "extract")
            Extract(command, args);
        else
            command.Usage("unknown command " + name);
    } catch (const Failure& failure) {
        // The message was printed when the Failure was thrown, so only its code is returned.
        return failure.code;
    } catch (const std::exception& exception) {
        // Memory or the file system gave out underneath.
        return tool.Error(tool::kUsageOrFile, exception.what());
    }
    return tool::kDone;
}

}  // namespace qen
