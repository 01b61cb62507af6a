#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "common/CommandLineTool.h"
#include "fakes/FakeSystem.h"
#include "fakes/ScopedEnvironment.h"
#include "fakes/TempDir.h"
#include "fakes/TestPackages.h"
#include "fakes/ToolRun.h"
#include "qen-data/QenData.h"
#include "qen-data/QenDataWhere.h"

namespace qen {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

// The same rule as the program's: a support desk asks where a user's data is.
TEST(QenDataWhere, PrintsTheFileTheProgramUsesForThisUser) {
    struct Case {
        const char* why;
        std::string given;  // in the installed folder
        std::function<void(const Path& folder)> arrange;
        bool folderWritable;
        std::string expected;  // "installed/..." or "data/..."
    };
    auto named = [](const char* settingsName) {
        auto site = test::SmallSite();
        site.settingsName = settingsName;
        return test::MakeBlock(site);
    };
    const Case cases[] = {
        {"a package in a folder of its own", "site.qen",
         [&](const Path& f) { WriteFile(f / "site.qen", named("Rex")); }, true, "installed/site.lum"},
        {"an installed package shares the QenRuntime folder", "site.qen",
         [&](const Path& f) { WriteFile(f / "site.qen", named("Rex")); }, false, "data/QenRuntime/site.lum"},
        {"a bound program has its own", "Rex_2",
         [&](const Path& f) { WriteFile(f / "Rex_2", "program bytes" + named("Rex Plumtreegallant")); }, false,
         "data/Rex/Rex.lum"},
        {"a program opens the one package beside it", "QenRuntime",
         [&](const Path& f) {
             WriteFile(f / "QenRuntime", "program bytes");
             WriteFile(f / "dogs.qen", named("Rex"));
         },
         false, "data/QenRuntime/dogs.lum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TempDir root;
        test::ScopedEnvironment environment;
        const Path real(fs::canonical(root.path().Bytes()).string() + "/");
        const Path installed = real / "installed/";
        test::MakeFolders(installed);
        environment.Set("XDG_DATA_HOME", (real / "data").Bytes());
        c.arrange(installed);
        test::FakeSystem system;
        if (!c.folderWritable) system.readOnlyFolders.insert(installed.Bytes());

        std::ostringstream out, err;
        const tool::CommandLineTool tool("qen-data", qendata::kQenDataUsage, out, err);
        EXPECT_EQ(qendata::Where(tool, (installed / c.given).Bytes(), system), tool::kDone) << err.str();
        const std::size_t slash = c.expected.find('/');
        const Path expected = (c.expected.substr(0, slash) == "installed" ? installed : real / "data/") /
                              c.expected.substr(slash + 1);
        EXPECT_EQ(out.str(), expected.Bytes() + "\n");
    }
}

TEST(QenDataWhere, WhatIsNoPackageIsRefused) {
    TempDir dir;
    test::MakeFolders(dir / "packages");
    WriteFile(dir / "plain", "no package here");
    WriteFile(dir / "packages/broken.qen", "not a package");
    struct Case {
        std::string given;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {(dir / "missing.qen").Bytes(), tool::kUsageOrFile, "qen-data: cannot read " + (dir / "missing.qen").Bytes()},
        {(dir / "plain").Bytes(), tool::kRejected, "qen-data: " + (dir / "plain").Bytes() + " carries no package"},
        {(dir / "packages/broken.qen").Bytes(), tool::kRejected,
         "qen-data: " + (dir / "packages/broken.qen").Bytes() + ": broken.qen is not compatible"},
    };
    for (const Case& c : cases) {
        const test::ToolResult result = test::RunTool(qendata::Run, {"where", c.given});
        EXPECT_EQ(result.code, c.code) << c.given;
        EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << result.err;
        EXPECT_TRUE(result.out.empty());
    }
}

}  // namespace
}  // namespace qen
