/*
 * Checks where user data is kept. ChooseUserDataPlace gets a file name beside the package, a
 * settings name and a fake system. Each case compares three results against paths written as
 * "package/..." or "data/...": the chosen file, whether it lies in the user's folder, and the file
 * to start from. Every case starts from a new Folders and lets its arrange step change files,
 * links, read-only marks or the environment, then resolves its expected strings against that
 * instance. A second test copies a read-only shipped file with CopyStartingData, checks its
 * contents, mode and modification time, then tries a missing source.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "app/UserDataLocation.h"
#include "fakes/FakeSystem.h"
#include "fakes/ScopedEnvironment.h"
#include "fakes/TempDir.h"

namespace qen {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

// A package folder (read-only unless a case says otherwise), a writable folder elsewhere
// and the user's data home, in one temporary folder.
struct Folders {
    // Declared first, so the temporary folder exists before the constructor body builds paths in
    // it and outlives the members declared after it.
    TempDir root;
    test::ScopedEnvironment environment;
    test::FakeSystem system;
    Path package, writable, data;

    Folders() {
        // The temporary path is made canonical so every folder below is built on its real
        // location, with a trailing slash like the other folder paths.
        const Path real(fs::canonical(root.path().Bytes()).string() + "/");
        package = real / "usr/share/brand/";
        writable = real / "elsewhere/";
        data = real / "home/.local/share/";
        for (const Path& folder : {package, writable, data}) test::MakeFolders(folder);
        // The data home is given without its trailing slash; the last case clears it together with
        // HOME to leave no home at all.
        environment.Set("XDG_DATA_HOME", data.WithoutTrailingSlash().Bytes());
        // Only the package folder is marked read-only; cases that clear this set make the package
        // writable, and then the file beside it is kept.
        system.readOnlyFolders.insert(package.Bytes());
    }
};

TEST(UserDataPlace, BesideThePackageWhenTheUserCanSaveThereElseInTheUsersDataFolder) {
    struct Case {
        const char* why;
        std::string beside;   // the name beside the package
        std::string settings;
        std::function<void(Folders&)> arrange;
        // Resolved against the case's own Folders by resolve below.
        std::string expected;  // "package/..." or "data/..."
        bool inUserFolder;
        // Empty means no starting data and is compared with a default Path.
        std::string startingData;  // "package/..." or empty
    };
    const Case cases[] = {
        {"a package in a folder of its own", "brand.lum", "QenRuntime",
         [](Folders& f) { f.system.readOnlyFolders.clear(); }, "package/brand.lum", false, ""},
        {"an installed package", "brand.lum", "QenRuntime", [](Folders&) {}, "data/QenRuntime/brand.lum", true,
         ""},
        {"a bound program keeps its data under its settings name", "MyBrand.lum", "My Brand", [](Folders&) {},
         "data/My Brand/MyBrand.lum", true, ""},
        {"a shipped .lum is the starting data of the user's own", "brand.lum", "QenRuntime",
         [](Folders& f) { WriteFile(f.package / "brand.lum", "shipped"); }, "data/QenRuntime/brand.lum", true,
         "package/brand.lum"},
        {"once copied, the user's own is used", "brand.lum", "QenRuntime",
         [](Folders& f) {
             WriteFile(f.package / "brand.lum", "shipped");
             test::MakeFolders(f.data / "QenRuntime");
             // The user's own copy already exists, so no starting data is named even though a
             // shipped file lies beside the package.
             WriteFile(f.data / "QenRuntime/brand.lum", "mine");
         },
         "data/QenRuntime/brand.lum", true, ""},
        {"a .lum that leads into a writable folder stays in use", "brand.lum", "QenRuntime",
         [](Folders& f) {
             WriteFile(f.writable / "brand.lum", "mine");
             // The package entry is a symbolic link to a file in the writable folder, so the file
             // beside the package is kept although its folder is read-only.
             fs::create_symlink((f.writable / "brand.lum").Bytes(), (f.package / "brand.lum").Bytes());
         },
         "package/brand.lum", false, ""},
        {"a renamed copy uses the file of its first name beside it", "MyBrand_2.lum", "QenRuntime",
         [](Folders& f) { f.system.readOnlyFolders.clear(); }, "package/MyBrand.lum", false, ""},
        {"and in the user's folder", "MyBrand_12.lum", "QenRuntime", [](Folders&) {},
         "data/QenRuntime/MyBrand.lum", true, ""},
        {"a renamed copy with a file of its own keeps it", "MyBrand_2.lum", "QenRuntime",
         [](Folders& f) {
             test::MakeFolders(f.data / "QenRuntime");
             // The renamed copy's own file already exists under the settings name, so its own name
             // is kept instead of the first name.
             WriteFile(f.data / "QenRuntime/MyBrand_2.lum", "mine");
         },
         "data/QenRuntime/MyBrand_2.lum", true, ""},
        {"a renamed copy starts from the first name's shipped file", "MyBrand_2.lum", "QenRuntime",
         [](Folders& f) { WriteFile(f.package / "MyBrand.lum", "shipped"); }, "data/QenRuntime/MyBrand.lum",
         true, "package/MyBrand.lum"},
        {"without a home the package's folder is all there is", "brand.lum", "QenRuntime",
         [](Folders& f) { f.environment.Clear("XDG_DATA_HOME").Clear("HOME"); }, "package/brand.lum", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new Folders for each case, so files, links and environment changes from one arrange
        // step never reach the next case.
        Folders f;
        c.arrange(f);
        // Splits at the first slash: "package/MyBrand.lum" gives f.package / "MyBrand.lum", and
        // any other prefix, such as "data/QenRuntime/brand.lum", gives f.data /
        // "QenRuntime/brand.lum". An empty string gives Path().
        auto resolve = [&](const std::string& where) {
            if (where.empty()) return Path();
            const std::size_t slash = where.find('/');
            return (where.substr(0, slash) == "package" ? f.package : f.data) / where.substr(slash + 1);
        };
        const UserDataPlace place = ChooseUserDataPlace(f.package / c.beside, c.settings, f.system);
        EXPECT_EQ(place.file, resolve(c.expected)) << place.file.Bytes();
        EXPECT_EQ(place.inUserFolder, c.inUserFolder);
        EXPECT_EQ(place.startingData, resolve(c.startingData)) << place.startingData.Bytes();
    }
}

TEST(UserDataPlace, TheStartingCopyIsTheUsersAloneAndAsOldAsWhatWasShipped) {
    Folders f;
    WriteFile(f.package / "brand.lum", "shipped playlist");
    // A read-only source, so the copy's 0600 mode shows it does not take over the shipped
    // permissions.
    fs::permissions((f.package / "brand.lum").Bytes(), fs::perms(0444));
    // Two days back, so a copy stamped with the current time would not compare equal.
    const auto shippedAt = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time((f.package / "brand.lum").Bytes(), shippedAt);
    ASSERT_TRUE(CopyStartingData(f.package / "brand.lum", f.writable / "brand.lum"));
    EXPECT_EQ(test::ReadFile(f.writable / "brand.lum"), "shipped playlist");
    // Masked with perms::all so that only the permission bits are compared.
    EXPECT_EQ(fs::status((f.writable / "brand.lum").Bytes()).permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_EQ(fs::last_write_time((f.writable / "brand.lum").Bytes()), shippedAt);

    // A source that does not exist gives false and leaves no file at the target.
    EXPECT_FALSE(CopyStartingData(f.package / "missing.lum", f.writable / "other.lum"));
    EXPECT_FALSE(test::Exists(f.writable / "other.lum"));
}

}  // namespace
}  // namespace qen
