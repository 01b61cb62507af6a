#pragma once
// The main window with its embedded browser, as the logic sees it.
#include <string>

#include "platform/MenuBar.h"

namespace qen {

// A navigation, or a page's request for a new window, as the window reports it before it
// happens.
struct Navigation {
    // Who asked: the page (a click, a script, a server's redirect) or the program (Navigate).
    enum class Origin { Page, Program };
    // Which frame asked: the main frame, a frame inside its page (an advert, a video player),
    // or one the view cannot tell. A view knows the frame of the user's clicks and keys that
    // it can place; a page's script it may not.
    enum class Frame { Main, Sub, Unknown };

    std::string address;  // the full address; a file address arrives as a plain local path
    Origin origin = Origin::Page;
    Frame frame = Frame::Unknown;
    // The user's click or key started it; a script, a timer or a redirect did not.
    bool byUser = false;
};

// Events the window hands to the logic, all on the user-interface thread.
class ViewEvents {
public:
    virtual ~ViewEvents() = default;
    // Every navigation of every frame, before it happens. Returns true to cancel it.
    virtual bool OnBeforeNavigate(const Navigation& navigation) = 0;
    // A page asks for a new window (window.open, document.open with a window name, a link or
    // form with a target of its own). There is only the one view: true shows the address in
    // it, false refuses the window. The window itself is never made.
    virtual bool OnNewWindow(const Navigation& navigation) = 0;
    virtual void OnTimer(int timerId) = 0;
    virtual void OnMenuCommand(MenuCommand command) = 0;
};

class MainView {
public:
    virtual ~MainView() = default;
    virtual void Navigate(const std::string& address) = 0;  // local path or web address
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Refresh() = 0;
    // Current address; a local file comes back as a plain path.
    virtual std::string CurrentAddress() const = 0;
    virtual void SetZoomPercent(int percent) = 0;
    // Prints the current page through the system print dialog, blank header and footer.
    virtual void Print() = 0;
    virtual void SetSilent(bool silent) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    // Shows the window if it is not yet shown, raised and with the focus in the view.
    virtual void BringToFront() = 0;
    // Asks the window to close as its close box does, so the program ends the normal way.
    virtual void CloseWindow() = 0;
    // One-shot timers owned by the view; starting a running timer restarts it.
    virtual void StartTimer(int timerId, int milliseconds) = 0;
    virtual void StopTimer(int timerId) = 0;
};

}  // namespace qen
