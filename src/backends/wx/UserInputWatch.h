#pragma once
// Which frame a navigation the user started comes from, for a web engine that does not say.
// A script of the program's own, in a script world the page's scripts cannot reach, reports
// the user's input the main frame's page receives: each press and key, the link a click or
// key activates, and the moment the focus leaves the page (into a frame inside it, or out of
// the window). A frame inside the page gets the user's input only by taking the focus, so
// input that went to a frame always shows as the page losing the focus first.
#include <string>
#include <utility>

#include "platform/MainView.h"

namespace qen {

class UserInputWatch {
public:
    // A press or key of the user in the main frame's page; `link` is the address of the link
    // it activated, or empty.
    void InPage(std::string link = {}) {
        inPage_ = true;
        link_ = std::move(link);
    }
    // The focus left the main frame's page.
    void LeftPage() {
        inPage_ = false;
        link_.clear();
    }

    // The frame of a navigation to `url` that the user's click or key started. The main
    // frame's when it goes to the link the user has just activated in its page, once: a
    // second request for it could be a frame's, late on an earlier click. A frame's when
    // the user's input last went elsewhere. Unknown otherwise: a script of the page, run on
    // the user's click, or a frame's, late on a click before the user came back to the page.
    Navigation::Frame FrameOfUserNavigation(const std::string& url) {
        if (!inPage_) return Navigation::Frame::Sub;
        if (link_.empty() || link_ != url) return Navigation::Frame::Unknown;
        link_.clear();
        return Navigation::Frame::Main;
    }

private:
    bool inPage_ = false;
    std::string link_;
};

}  // namespace qen
