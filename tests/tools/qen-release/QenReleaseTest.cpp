#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "qen-release/QenRelease.h"
#include "fakes/TempDir.h"
#include "fakes/ToolRun.h"
#include "update/UpdateKey.h"
#include "update/UpdateSignature.h"
#include "update/VersionFile.h"

namespace qen::release {
namespace {

using namespace std::string_literals;

namespace fs = std::filesystem;
using test::At;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

using Result = test::ToolResult;
Result RunTool(const std::vector<std::string>& args) { return test::RunTool(RunRelease, args); }

class QenReleaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        const Result made = RunTool({"keygen", privateKey, publicKey});
        ASSERT_EQ(made.code, 0) << made.err;
        WriteFile(program, "\x7f" "ELF program\0bytes"s);
        WriteFile(replacer, "replacer bytes");
    }

    TempDir dir;
    const std::string privateKey = At(dir, "release.key");
    const std::string publicKey = At(dir, "update-key.pub");
    const std::string program = At(dir, "QenRuntime");
    const std::string replacer = At(dir, "QenRuntimeAutoReplaceTool");
};

TEST_F(QenReleaseTest, SignedFilesPassTheRuntimesCheck) {
    EXPECT_EQ(fs::status(privateKey).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadFile(privateKey).rfind("-----BEGIN PRIVATE KEY-----", 0), 0u);

    ASSERT_EQ(RunTool({"sign", privateKey, "7", "program", program}).code, 0);
    ASSERT_EQ(RunTool({"sign", privateKey, "7", "replacer", replacer}).code, 0);

    // The public key file is the one the runtime reads beside the program.
    const std::optional<UpdatePublicKey> key = LoadUpdatePublicKey(dir.path(), "");
    ASSERT_TRUE(key);
    EXPECT_TRUE(VerifyUpdateFile(*key, UpdateFileKind::Program, 7, ReadFile(program), ReadFile(program + ".sig")));
    EXPECT_TRUE(VerifyUpdateFile(*key, UpdateFileKind::Replacer, 7, ReadFile(replacer), ReadFile(replacer + ".sig")));
    EXPECT_EQ(RunTool({"verify", publicKey, "7", "program", program}).code, 0);
}

TEST_F(QenReleaseTest, VerifyRejectsWhatWasNotSigned) {
    ASSERT_EQ(RunTool({"sign", privateKey, "7", "program", program}).code, 0);
    TempDir other;
    ASSERT_EQ(RunTool({"keygen", At(other, "k"), At(other, "k.pub")}).code, 0);

    const struct {
        const char* name;
        std::vector<std::string> args;
        std::function<void()> arrange;
    } cases[] = {
        {"other version", {"verify", publicKey, "6", "program", program}, [] {}},
        {"other kind", {"verify", publicKey, "7", "replacer", program}, [] {}},
        {"other key", {"verify", At(other, "k.pub"), "7", "program", program}, [] {}},
        {"file changed", {"verify", publicKey, "7", "program", program},
         [this] { WriteFile(program, ReadFile(program) + "!"); }},
    };
    for (const auto& c : cases) {
        c.arrange();
        const Result result = RunTool(c.args);
        EXPECT_EQ(result.code, 1) << c.name;
        EXPECT_NE(result.err.find("does not sign"), std::string::npos) << c.name << ": " << result.err;
    }
}

TEST_F(QenReleaseTest, KeygenNeverReplacesAKey) {
    const std::string keyBefore = ReadFile(privateKey);
    TempDir fresh;
    const struct {
        const char* name;
        std::string privatePath, publicPath;
    } cases[] = {
        {"private key there", privateKey, At(fresh, "new.pub")},
        {"public key there", At(fresh, "new.key"), publicKey},
    };
    for (const auto& c : cases) {
        const Result result = RunTool({"keygen", c.privatePath, c.publicPath});
        EXPECT_EQ(result.code, 2) << c.name;
        EXPECT_NE(result.err.find("exists already"), std::string::npos) << result.err;
    }
    EXPECT_EQ(ReadFile(privateKey), keyBefore);
    EXPECT_TRUE(fs::is_empty(fresh.path().Bytes()));
}

TEST_F(QenReleaseTest, BadCommandLinesAreRefusedWithOneMessage) {
    WriteFile(dir / "not-a-key", "hello");
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {"nothing", {}, "usage"},
        {"unknown command", {"publish"}, "usage"},
        {"too few arguments", {"sign", privateKey, "7", "program"}, "sign takes 4 arguments\nusage:"},
        {"version with a dot", {"sign", privateKey, "2.1", "program", program}, "VERSION"},
        {"version zero", {"sign", privateKey, "0", "program", program}, "VERSION"},
        {"version too long", {"sign", privateKey, std::string(30, '9'), "program", program}, "VERSION"},
        {"unknown kind", {"sign", privateKey, "7", "library", program}, "kind"},
        {"missing file", {"sign", privateKey, "7", "program", At(dir, "missing")}, "no file"},
        {"not a private key", {"sign", At(dir, "not-a-key"), "7", "program", program}, "no Ed25519 private key"},
        {"public key in its place", {"sign", publicKey, "7", "program", program}, "no Ed25519 private key"},
        {"not a public key", {"verify", privateKey, "7", "program", program}, "no public key"},
        {"no signature yet", {"verify", publicKey, "7", "program", program}, "no file"},
    };
    for (const auto& c : cases) {
        const Result result = RunTool(c.args);
        EXPECT_EQ(result.code, 2) << c.name;
        EXPECT_EQ(result.err.rfind("qen-release: ", 0), 0u) << c.name << ": " << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << c.name << ": " << result.err;
        EXPECT_FALSE(fs::exists(program + ".sig")) << c.name;
    }
}

TEST(QenRelease, HelpAndVersionAnswerOnStandardOutput) {
    for (const char* help : {"--help", "-h"}) {
        const Result r = RunTool({help});
        EXPECT_EQ(r.code, 0) << help;
        EXPECT_EQ(r.out.rfind("usage:\n", 0), 0u) << help;
        EXPECT_NE(r.out.find("qen-release verify"), std::string::npos) << help;
        EXPECT_EQ(r.err, "") << help;
    }
    const Result version = RunTool({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, VersionLine("qen-release"));
}

TEST(QenReleaseProgram, MakesKeysAndSignsFromTheCommandLine) {
    TempDir dir;
    WriteFile(dir / "QenRuntime", "program");
    const auto run = [&](const std::string& arguments) {
        const std::string command = "'" + std::string(QEN_TOOL_PROGRAM) + "' " + arguments + " > /dev/null 2>&1";
        return std::system(command.c_str());
    };
    EXPECT_EQ(run("--help"), 0);
    const std::string key = "'" + At(dir, "k") + "' ";
    const std::string publicKey = "'" + At(dir, "k.pub") + "' ";
    const std::string program = " program '" + At(dir, "QenRuntime") + "'";
    ASSERT_EQ(run("keygen " + key + publicKey), 0);
    ASSERT_EQ(run("sign " + key + "3" + program), 0);
    EXPECT_EQ(run("verify " + publicKey + "3" + program), 0);
    EXPECT_NE(run("verify " + publicKey + "4" + program), 0);
}

}  // namespace
}  // namespace qen::release
