/*
 * Checks how UserInputWatch judges the frame of a navigation from what the main frame's page
 * reported before it: InPage with or without a link address, and LeftPage. Each case replays its
 * reports in order on a fresh watch, then asks FrameOfUserNavigation about one address. A second
 * test shows that a reported link matches one navigation only.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backends/wx/UserInputWatch.h"

namespace qen {
namespace {

using Frame = Navigation::Frame;

const std::string kOwnLaunch = "http://launch.test/?sw=Brambleset.exe";
const std::string kOther = "http://launch.test/?sw=tool.exe";

// What the main frame's page reported, in order, before the user's navigation to `url`.
struct Case {
    const char* why;
    // Reports are kept as functions so that a case can list any sequence of calls and replay it in
    // order.
    std::vector<std::function<void(UserInputWatch&)>> reports;
    std::string url;
    Frame frame;
};

void Press(UserInputWatch& watch) { watch.InPage(); }
void ClickOwnLaunch(UserInputWatch& watch) { watch.InPage(kOwnLaunch); }
void Leave(UserInputWatch& watch) { watch.LeftPage(); }

TEST(UserInputWatchTest, AClickIsThePagesOnlyOnTheLinkItActivated) {
    // By these rows, Main needs the last report to be a click on exactly the address asked.
    // Nothing reported, or leaving as the last report, gives Sub. Anything else gives Unknown.
    const std::vector<Case> cases = {
        {"nothing reported yet", {}, kOwnLaunch, Frame::Sub},
        {"the page's link", {Press, ClickOwnLaunch}, kOwnLaunch, Frame::Main},
        {"a script of the page, run on a click", {Press}, kOwnLaunch, Frame::Unknown},
        {"somewhere else than the link clicked", {ClickOwnLaunch}, kOther, Frame::Unknown},
        {"the focus went into a frame", {ClickOwnLaunch, Leave}, kOwnLaunch, Frame::Sub},
        {"a key pressed after the link", {ClickOwnLaunch, Press}, kOwnLaunch, Frame::Unknown},
        {"back in the page after a frame", {Leave, Press, ClickOwnLaunch}, kOwnLaunch, Frame::Main},
        {"back in the page, a frame's late request", {Leave, Press}, kOther, Frame::Unknown},
    };
    for (const Case& c : cases) {
        // A new watch for each case keeps one row's reports from reaching the next.
        UserInputWatch watch;
        for (const auto& report : c.reports) report(watch);
        EXPECT_EQ(watch.FrameOfUserNavigation(c.url), c.frame) << c.why;
    }
}

TEST(UserInputWatchTest, TheActivatedLinkCountsForOneNavigationOnly) {
    UserInputWatch watch;
    watch.InPage(kOwnLaunch);
    EXPECT_EQ(watch.FrameOfUserNavigation(kOwnLaunch), Frame::Main);
    // The same address again, with no click between: a frame's request, late on its own click.
    EXPECT_EQ(watch.FrameOfUserNavigation(kOwnLaunch), Frame::Unknown);
    // A fresh click on the same link makes it match once more.
    watch.InPage(kOwnLaunch);
    EXPECT_EQ(watch.FrameOfUserNavigation(kOwnLaunch), Frame::Main);
}

}  // namespace
}  // namespace qen
