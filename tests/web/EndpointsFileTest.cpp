/*
 * Tests ParseEndpointsFile and the order in which endpoint values are looked up. The table test
 * feeds sound and faulty texts to the parser. For faulty texts it checks that the parser reports
 * the 1-based line of the first fault, a message naming that fault, and no values at all. The two
 * lookup tests add one source at a time and expect the newest, higher-ranked source to win:
 * environment variables, then the user's settings, then the package's endpoints file, then the
 * built-in default.
 */
#include "web/EndpointsFile.h"

#include <gtest/gtest.h>

#include "fakes/EndpointVariables.h"
#include "fakes/FakeSettings.h"
#include "web/Endpoints.h"

namespace qen::test {
namespace {

TEST(EndpointsFile, ReadsKeyValueLinesAndNamesTheFirstFaultyOne) {
    // Each case gives the file text, the line expected in faultyLine (0 when the whole text is
    // accepted) and a fragment the fault message must contain. The cases cover comments, blank
    // lines, CRLF endings, padding round the key and value, duplicates, unknown keys, empty
    // values, and hosts or labels with blanks, quotes, markup, non-ASCII bytes or 61 characters.
    const struct {
        std::string text;
        int faultyLine;
        const char* fault;
    } cases[] = {
        {"VideoFeedHost=videos.example.com:8080\n", 0, ""},
        {"# comment\r\n\r\n  ThumbnailHost = img.example.com \r\nLaunchAddress=http://go.example/\r\n", 0, ""},
        {"VideoFeedHost=a.example\nno equals sign\n", 2, "Key=value"},
        {"VideoFeedHost=a.example\nVideoFeedHost=b.example\n", 2, "twice"},
        {"Nonsense=a.example", 1, "unknown key"},
        {"VideoFeedHost=", 1, "no value"},
        {"VideoFeedHost=a b", 1, "without blanks"},
        {"VideoFeedHost=a\"onload=x", 1, "quotes"},
        {"VideoFeedHost=<script>", 1, "host"},
        {"VideoFeedHost=caf\xC3\xA9.example", 1, "host"},
        {"ArticleSiteLabel=Pond Care Library\n", 0, ""},
        {"ArticleSiteLabel=<b>Ponds</b>", 1, "without markup"},
        {"ArticleSiteLabel=Ponds & Koi", 1, "without markup"},
        {"ArticleSiteLabel=" + std::string(61, 'x'), 1, "without markup"},
    };
    for (const auto& c : cases) {
        const EndpointsFile file = ParseEndpointsFile(c.text);
        EXPECT_EQ(file.faultyLine, c.faultyLine) << c.text;
        // An accepted text has no fault message to match, so only rejected texts go on to check
        // the message and the empty values.
        if (!c.faultyLine) continue;
        EXPECT_NE(file.fault.find(c.fault), std::string::npos) << c.text << ": " << file.fault;
        EXPECT_TRUE(file.values.empty()) << c.text;
    }
    // Blanks on both sides of the equals sign, and a trailing blank plus carriage return, are
    // stripped from the stored value.
    EXPECT_EQ(ParseEndpointsFile("ArticleSiteLabel = Pond Care Library\n").values.at("ArticleSiteLabel"), "Pond Care Library");
    const EndpointsFile sound = ParseEndpointsFile("ThumbnailHost = img.example.com \r\n");
    EXPECT_EQ(sound.values.at("ThumbnailHost"), "img.example.com");
}

TEST(EndpointsFile, PackageHostsComeAfterTheEnvironmentAndTheUsersSettings) {
    ScopedEnvironment environment;
    ClearEndpointVariables(environment);
    FakeSettings settings;
    UsePackageEndpoints({{"VideoFeedHost", "gateway.example:8080"}});
    EXPECT_EQ(EndpointValue(settings, Endpoint::VideoFeedHost), "gateway.example:8080");
    EXPECT_EQ(EndpointValue(settings, Endpoint::ThumbnailHost), EndpointInfoOf(Endpoint::ThumbnailHost).defaultValue);

    // A user's setting under the Endpoints group now overrides the package value, and the
    // environment variable then overrides both.
    settings.strings[{"Endpoints", "VideoFeedHost"}] = "users.example";
    EXPECT_EQ(EndpointValue(settings, Endpoint::VideoFeedHost), "users.example");
    environment.Set("QEN_VIDEO_FEED_HOST", "127.0.0.1:8765");
    EXPECT_EQ(EndpointValue(settings, Endpoint::VideoFeedHost), "127.0.0.1:8765");
    // Package endpoints are set through a free function rather than on an object, so the test
    // clears them with an empty map before it ends.
    UsePackageEndpoints({});
}

TEST(EndpointsFile, TheArticleSiteLabelComesFromTheEnvironmentThenThePackage) {
    ScopedEnvironment environment;
    ClearEndpointVariables(environment);
    // With neither an environment variable nor a package value, the label falls back to its
    // built-in text.
    EXPECT_EQ(ArticleSiteLabel(), "EzineArticles.com");
    UsePackageEndpoints({{"ArticleSiteLabel", "Pond Library"}});
    EXPECT_EQ(ArticleSiteLabel(), "Pond Library");
    environment.Set("QEN_ARTICLE_SITE_LABEL", "Test Site");
    EXPECT_EQ(ArticleSiteLabel(), "Test Site");
    UsePackageEndpoints({});
}

}  // namespace
}  // namespace qen::test
