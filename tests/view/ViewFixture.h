/*
 * Builds a test fixture that wires a BrowserView to a scripted platform, whose fakes supply the
 * window, user interface, settings, system and fetcher. The catalogue, the article library and the
 * view are built over these in member order. SetUp writes the five endpoint settings and fills the
 * session. It then points the session and the site at a fresh temporary folder, and attaches the
 * window only after that, so the view starts with a complete session. Helpers turn names of
 * work-folder files into address strings and set the page the user is on.
 */
#pragma once
// The view with the scripted window attached, the data it works on, a real work folder and
// endpoints of its own, so no test depends on the public hosts or the environment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Session.h"
#include "fakes/EndpointVariables.h"
#include "fakes/FakePlatform.h"
#include "fakes/Navigations.h"
#include "fakes/TempDir.h"
#include "package/ContentSite.h"
#include "store/VideoStore.h"
#include "articles/ArticleLibrary.h"
#include "videos/VideoCatalogue.h"
#include "view/ApplicationControl.h"
#include "view/BrowserView.h"

namespace qen::test {

// Endpoint values that SetUp writes into the settings under the Endpoints section, so tests can
// compare addresses against these constants.
inline const char* const kLaunch = "http://launch.test/";
inline const char* const kVideoDomain = "videos.test";
inline const char* const kVideoWebHost = "www.videos.test";
inline const char* const kThumbnailHost = "img.videos.test";
inline const char* const kAdvertHost = "ads.test";

// Records the view's calls instead of starting anything: each launched handle in order, and a
// count of backup commands.
struct FakeApplicationControl : ApplicationControl {
    std::vector<ProcessHandle> launched;
    int backupCommands = 0;
    void AddLaunchedProgram(ProcessHandle handle) override { launched.push_back(handle); }
    void RunBackupCommand() override { ++backupCommands; }
};

// Members are initialised in declaration order, so videos, articles and view are built after the
// platform, session, site, store and control they take by reference.
struct ViewFixture : ::testing::Test {
    FakePlatform platform;
    Session session;
    ContentSite site;
    VideoStore store;
    FakeApplicationControl control;
    FakeFetcher& fetcher = platform.fakeFetcher;
    VideoCatalogue videos{platform.fakeUi, platform.fakeUi, fetcher, store, platform.fakeSettings, site};
    ArticleLibrary articles{platform.fakeUi, fetcher, store, platform.fakeSettings, site};
    BrowserView view{platform, platform.fakeUi, platform.fakeUi, platform.fakeUi, session, site, store, fetcher, videos, articles, control};
    FakeView& window = platform.fakeView;
    FakeUi& ui = platform.fakeUi;
    FakeSystem& system = platform.fakeSystem;
    TempDir work;
    ScopedEnvironment environment;

    void SetUp() override {
        // Clears the endpoint environment variables first, so the settings written below are the
        // only endpoint source for the view.
        ClearEndpointVariables(environment);
        auto& endpoints = platform.fakeSettings.strings;
        endpoints[{"Endpoints", "LaunchAddress"}] = kLaunch;
        endpoints[{"Endpoints", "VideoDomain"}] = kVideoDomain;
        endpoints[{"Endpoints", "VideoWebHost"}] = kVideoWebHost;
        endpoints[{"Endpoints", "ThumbnailHost"}] = kThumbnailHost;
        endpoints[{"Endpoints", "AdvertHost"}] = kAdvertHost;
        session.ProductKey = "QenRuntime";
        session.ExePath = Path("/opt/qen/QenRuntime.exe");
        // Session and site must name the same folder, which SetWorkFolder keeps in step.
        SetWorkFolder(work.path());
        session.HomePage = work / "help.html";
        // Attach comes last, once session and endpoints are complete.
        view.Attach(&window);
    }

    void SetWorkFolder(const Path& folder) {
        session.WorkFolder = folder;
        site.WorkFolder = folder;
    }

    // For example, with the work folder /tmp/w, W("page.html") gives the bytes of
    // /tmp/w/page.html, the form OnPage stores as the window's current address.
    std::string W(const std::string& name) const { return (work / name).Bytes(); }

    // The user is on `page` (a file of the work folder) when the link is followed.
    void OnPage(const std::string& page) { window.currentAddress = W(page); }
};

}  // namespace qen::test
