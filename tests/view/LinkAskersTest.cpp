// Who may ask for what: the frame that asks (the main frame's page, a frame inside it such as
// an advert, or one the view cannot tell) and whether the user's click or key started it,
// against each kind of address, from one of the program's pages and from a remote page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/ViewFixture.h"

namespace qen::test {
namespace {

using Frame = Navigation::Frame;

enum class Then {
    Acts,     // the command ran: a program started, the user's browser opened, the playlist changed
    Loads,    // the view goes there, nothing else happens
    Refused,  // cancelled, nothing happens
};

const char* const kOwn = "W:help.html";
const char* const kRemote = "http://www.videos.test/watch?v=1";  // a page shown in the main frame
const char* const kLaunchTool = "http://launch.test/?sw=tool.exe";
const char* const kProgram = "W:tool.exe";
const char* const kPseudoLink = "W:playlist_abc.html";
const char* const kLocalPage = "W:help.html";
const char* const kOutside = "http://outside.test/offer";
const char* const kAdvert = "http://ads.test/next.html";  // the advertiser's, kept inside
const char* const kSecure = "https://secure.test/";

struct Asker {
    const char* name;
    Navigation::Origin origin;
    Frame frame;
    bool byUser;
};
const Asker kClickInPage{"a click in the page", Navigation::Origin::Page, Frame::Main, true};
const Asker kClickInFrame{"a click in a frame", Navigation::Origin::Page, Frame::Sub, true};
const Asker kClickSomewhere{"a click the view cannot place", Navigation::Origin::Page, Frame::Unknown, true};
const Asker kPageScript{"the page's script", Navigation::Origin::Page, Frame::Main, false};
const Asker kFrameScript{"a frame's script", Navigation::Origin::Page, Frame::Sub, false};
const Asker kSomeScript{"a script the view cannot place", Navigation::Origin::Page, Frame::Unknown, false};
const Asker kProgramItself{"the program", Navigation::Origin::Program, Frame::Main, false};

struct Case {
    Asker asker;
    const char* page;  // shown in the main frame; "W:" stands for the work folder
    const char* address;
    Then then;
};

class LinkAskersTest : public ViewFixture {
protected:
    std::string At(const std::string& address) const {
        return address.rfind("W:", 0) == 0 ? W(address.substr(2)) : address;
    }

    Navigation Asked(const Case& c) const {
        return {At(c.address), c.asker.origin, c.asker.frame, c.asker.byUser};
    }

    void Reset(const Case& c) {
        window.currentAddress = At(c.page);
        store.CurrentVideos = {{"abc", "A video"}};
        store.Playlist.clear();
        system.started.clear();
        system.launched.clear();
    }

    // Whatever the command does, it shows in one of these.
    bool Acted() const { return !system.started.empty() || !system.launched.empty() || !store.Playlist.empty(); }

    static std::string Describe(const Case& c) {
        return std::string(c.asker.name) + " on " + c.page + " asks for " + c.address;
    }
};

TEST_F(LinkAskersTest, AFrameIsNeverTheUserAndNothingStartsWithoutAClick) {
    const std::vector<Case> cases = {
        // The user's click in one of the program's pages: everything works as it always did.
        {kClickInPage, kOwn, kLaunchTool, Then::Acts},
        {kClickInPage, kOwn, kProgram, Then::Acts},
        {kClickInPage, kOwn, kPseudoLink, Then::Acts},
        {kClickInPage, kOwn, kLocalPage, Then::Loads},
        {kClickInPage, kOwn, kOutside, Then::Acts},
        {kClickInPage, kOwn, kAdvert, Then::Loads},
        {kClickInPage, kOwn, kSecure, Then::Loads},
        // ... in a remote page: it may go outside and come back, nothing more.
        {kClickInPage, kRemote, kLaunchTool, Then::Refused},
        {kClickInPage, kRemote, kProgram, Then::Refused},
        {kClickInPage, kRemote, kPseudoLink, Then::Refused},
        {kClickInPage, kRemote, kLocalPage, Then::Loads},
        {kClickInPage, kRemote, kOutside, Then::Acts},
        {kClickInPage, kRemote, kSecure, Then::Loads},
        // The user's click inside a frame (an advert): web pages inside the frame, the clicked
        // outside address in the user's browser, nothing else.
        {kClickInFrame, kOwn, kLaunchTool, Then::Refused},
        {kClickInFrame, kOwn, kProgram, Then::Refused},
        {kClickInFrame, kOwn, kPseudoLink, Then::Refused},
        {kClickInFrame, kOwn, kLocalPage, Then::Refused},
        {kClickInFrame, kOwn, kOutside, Then::Acts},
        {kClickInFrame, kOwn, kAdvert, Then::Loads},
        {kClickInFrame, kOwn, kSecure, Then::Loads},
        // A click the view cannot place (a script run on it): no program, but the page's own
        // pseudo-links and the clicked outside address.
        {kClickSomewhere, kOwn, kLaunchTool, Then::Refused},
        {kClickSomewhere, kOwn, kProgram, Then::Refused},
        {kClickSomewhere, kOwn, kPseudoLink, Then::Acts},
        {kClickSomewhere, kOwn, kOutside, Then::Acts},
        {kClickSomewhere, kOwn, kAdvert, Then::Loads},
        // No click: the program's page's own scripts reach its pseudo-links and pages, a
        // frame's nothing but web pages; nobody starts a program or opens the browser.
        {kPageScript, kOwn, kLaunchTool, Then::Refused},
        {kPageScript, kOwn, kProgram, Then::Refused},
        {kPageScript, kOwn, kPseudoLink, Then::Acts},
        {kPageScript, kOwn, kLocalPage, Then::Loads},
        {kPageScript, kOwn, kOutside, Then::Refused},
        {kPageScript, kOwn, kAdvert, Then::Loads},
        {kPageScript, kRemote, kOutside, Then::Refused},
        {kPageScript, kRemote, kSecure, Then::Loads},
        {kFrameScript, kOwn, kLaunchTool, Then::Refused},
        {kFrameScript, kOwn, kProgram, Then::Refused},
        {kFrameScript, kOwn, kPseudoLink, Then::Refused},
        {kFrameScript, kOwn, kLocalPage, Then::Refused},
        {kFrameScript, kOwn, kOutside, Then::Refused},
        {kFrameScript, kOwn, kAdvert, Then::Loads},
        {kFrameScript, kOwn, kSecure, Then::Loads},
        // A script the view cannot place: only one of the program's pages can ask for a file.
        {kSomeScript, kOwn, kLaunchTool, Then::Refused},
        {kSomeScript, kOwn, kProgram, Then::Refused},
        {kSomeScript, kOwn, kPseudoLink, Then::Acts},
        {kSomeScript, kOwn, kLocalPage, Then::Loads},
        {kSomeScript, kOwn, kOutside, Then::Refused},
        {kSomeScript, kOwn, kAdvert, Then::Loads},
        {kSomeScript, kRemote, kPseudoLink, Then::Refused},
        // The program itself.
        {kProgramItself, kOwn, kLocalPage, Then::Loads},
        {kProgramItself, kRemote, kLocalPage, Then::Loads},
        {kProgramItself, kOwn, kOutside, Then::Acts},
    };
    for (const Case& c : cases) {
        Reset(c);
        const bool cancelled = view.OnBeforeNavigate(Asked(c));
        const Then then = Acted() ? Then::Acts : cancelled ? Then::Refused : Then::Loads;
        EXPECT_EQ(then, c.then) << Describe(c);
        EXPECT_TRUE(cancelled || then == Then::Loads) << Describe(c) << ": a command let the view go on";
    }
    EXPECT_TRUE(ui.messages.empty());
}

// window.open, document.open with a window name, a link or a form with a target of its own:
// there is one view, so a window is either the address shown in it, through the same table,
// or nothing. Only the user's click in the main frame's page takes the view elsewhere.
TEST_F(LinkAskersTest, ARequestForAWindowGoesThroughTheSameTable) {
    struct WindowCase {
        Case asked;
        bool shown;
    };
    const std::vector<WindowCase> cases = {
        {{kClickInPage, kOwn, kLocalPage, Then::Loads}, true},
        {{kClickInPage, kOwn, kSecure, Then::Loads}, true},
        {{kClickInPage, kOwn, kPseudoLink, Then::Acts}, false},
        {{kClickInPage, kOwn, kOutside, Then::Acts}, false},
        {{kClickInPage, kOwn, kLaunchTool, Then::Acts}, false},
        {{kClickInFrame, kOwn, kOutside, Then::Acts}, false},
        {{kClickInFrame, kOwn, kAdvert, Then::Refused}, false},
        {{kClickInFrame, kOwn, kSecure, Then::Refused}, false},
        {{kClickInFrame, kOwn, kPseudoLink, Then::Refused}, false},
        // A web page may ask for a window on a file it could never navigate to.
        {{kClickSomewhere, kOwn, kPseudoLink, Then::Refused}, false},
        {{kClickSomewhere, kOwn, kLocalPage, Then::Refused}, false},
        {{kClickSomewhere, kOwn, kOutside, Then::Acts}, false},
        {{kClickSomewhere, kOwn, kAdvert, Then::Refused}, false},
        {{kPageScript, kOwn, kLocalPage, Then::Refused}, false},
        {{kPageScript, kOwn, kOutside, Then::Refused}, false},
        {{kSomeScript, kOwn, kPseudoLink, Then::Refused}, false},
        {{kFrameScript, kOwn, kOutside, Then::Refused}, false},
    };
    for (const WindowCase& w : cases) {
        const Case& c = w.asked;
        Reset(c);
        const bool shown = view.OnNewWindow(Asked(c));
        EXPECT_EQ(shown, w.shown) << Describe(c);
        EXPECT_EQ(Acted(), c.then == Then::Acts) << Describe(c);
    }
    EXPECT_TRUE(window.navigations.empty());  // the window shows the address itself
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LinkAskersTest, NoWindowWhileADownloadWaits) {
    fetcher.busy = true;
    const Case c{kClickInPage, kOwn, kLocalPage, Then::Refused};
    Reset(c);
    EXPECT_FALSE(view.OnNewWindow(Asked(c)));
    EXPECT_FALSE(view.OnNewWindow(Asked({kClickInPage, kOwn, kOutside, Then::Refused})));
    EXPECT_FALSE(Acted());
}

}  // namespace
}  // namespace qen::test
