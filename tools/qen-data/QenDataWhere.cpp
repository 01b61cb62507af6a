/*
 * Finds the user data file for a package or program by the steps start-up uses. The argument must
 * first be readable. SourceOf then decides where its package lives, and OpenPackageSource reads
 * that package into the shared ContentPackage, in which SourceOf may already have found the block.
 * ChooseUserDataPlace picks the .lum path from the source's data path, the settings name read from
 * the opened package, and what System reports.
 */
#include "qen-data/QenDataWhere.h"

#include <optional>

#include "app/OpenPackage.h"
#include "app/UserDataLocation.h"
#include "files/FileIO.h"
#include "package/MarkerScan.h"
#include "package/PackageOpening.h"
#include "package/PackageSecrets.h"

namespace qen::qendata {

namespace {

// Where the package is, as start-up finds it for this file: a ".qen" is the package; a
// program opens the package it carries, else the one beside it.
std::optional<PackageSource> SourceOf(const Path& given, ContentPackage& package) {
    // Only the extension decides here: a ".qen" is taken as the package without its bytes being
    // looked at.
    if (given.Extension() == ".qen") return PackageSource{given, false};
    if (FindMarkerInFile(given, BlockMarker()) == MarkerInFile::Present) {
        // If the marker is there but FindBlock does not accept the block, the search falls through
        // to a package beside the program.
        if (auto file = ReadableFile::Open(given); file && package.FindBlock(std::move(file)))
            return PackageSource{given, true};
    }
    const PackageBeside beside = FindPackageBeside(given);
    // No package beside it and several beside it both give no source.
    if (beside.found != PackageBeside::Found::One) return std::nullopt;
    return PackageSource{beside.path, false};
}

}  // namespace

int Where(const tool::CommandLineTool& tool, const std::string& packageOrProgram, System& system) {
    const Path given(packageOrProgram);
    FileError error;
    // The file is opened only to test that it can be read; the handle is dropped at once.
    if (!ReadableFile::Open(given, &error))
        return tool.Error(tool::kUsageOrFile, "cannot read " + packageOrProgram + ": " + error.Reason());
    ContentPackage package;
    const std::optional<PackageSource> source = SourceOf(given, package);
    if (!source)
        return tool.Error(tool::kRejected,
                          packageOrProgram + " carries no package and has not exactly one .qen beside it");
    if (const Outcome opened = OpenPackageSource(*source, package); !opened)
        return tool.Error(tool::kRejected, source->path.Bytes() + ": " + opened.Message());
    const UserDataPlace place =
        ChooseUserDataPlace(UserDataPathOf(*source), SettingsSectionOf(package.SettingsName), system);
    tool.Out() << tool::Printable(place.file.Bytes()) << "\n";
    return tool::kDone;
}

}  // namespace qen::qendata
