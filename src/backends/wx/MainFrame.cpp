/*
 * Provides the main window: a menu bar whose top-level items act as commands, a web view filling
 * the frame, and one-shot timers by id. Key shortcuts, menu clicks, navigations, new-window
 * requests and timer ticks are forwarded to ViewEvents, with menu commands and new windows
 * deferred through CallAfter. Navigate records the address it asked for, so the next navigation to
 * it is marked as the program's own. Closing can be put off while a caller-supplied test says it
 * must wait.
 */
#include "backends/wx/MainFrame.h"

#include <wx/menu.h>

#include "base/Path.h"
#include "backends/wx/MenuKeys.h"
#include "backends/wx/SystemText.h"
#include "backends/wx/WebViewSetup.h"

namespace qen {

// Converts between the web view's URL and the program's address form through AddressOfViewUrl and
// ViewUrlOf.
std::string AddressFromUrl(const wxString& url) { return AddressOfViewUrl(PathFromWx(url)); }

wxString UrlFromAddress(const std::string& address) { return wxString::FromUTF8(ViewUrlOf(address)); }

MainFrame::MainFrame(ViewEvents& events)
    : wxFrame(nullptr, wxID_ANY, "Qen Runtime", wxDefaultPosition, wxSize(1024, 768)), events_(events) {
    BuildMenuBar();
    CreateWebView();
    Bind(wxEVT_TIMER, &MainFrame::OnTimerEvent, this);
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
    // Seen before the web view, so the page cannot take these keys.
    Bind(wxEVT_CHAR_HOOK, &MainFrame::OnCharHook, this);
}

void MainFrame::OnCharHook(wxKeyEvent& event) {
    // Keys that are not menu shortcuts go on to the web view.
    const std::optional<MenuCommand> command = MenuCommandForKey(event);
    if (!command) {
        event.Skip();
        return;
    }
    // As a menu click: after the key has been handled, so a dialog does not hold it.
    CallAfter([this, command] { events_.OnMenuCommand(*command); });
}

void MainFrame::OnClose(wxCloseEvent& event) {
    // The close is put off only when a wait test and a put-off handler are both set, the test says
    // to wait, and the close may be refused.
    if (closingMustWait_ && closingMustWait_() && event.CanVeto() && onPutOffClose_) {
        event.Veto();
        onPutOffClose_();
        return;
    }
    event.Skip();
}

MainFrame::~MainFrame() {
    // Each timer is stopped before the frame is destroyed.
    for (auto& [id, timer] : timers_) timer->Stop();
}

void MainFrame::BuildMenuBar() {
    auto* bar = new wxMenuBar;
    // Each top-level caption gets an empty menu; the item itself is the command.
    for (const MenuItem& item : kMenuBar) bar->Append(new wxMenu, item.caption);
    SetMenuBar(bar);
    // Commands run after the click has been handled, so a dialog they open does not hold
    // the menu bar (or an accessibility client pressing it) inside the click.
    ActivateTopLevelMenus(bar, [this](int index) {
        CallAfter([this, index] { events_.OnMenuCommand(kMenuBar[index].command); });
    });
}

void MainFrame::CreateWebView() {
    web_ = wxWebView::New(this, wxID_ANY, wxWebViewDefaultURLStr, wxDefaultPosition, wxDefaultSize,
                          wxWebViewBackendDefault, wxBORDER_NONE);
    web_->EnableContextMenu(false);
    web_->SetZoomType(wxWEBVIEW_ZOOM_TYPE_LAYOUT);
    PrepareWebView(*web_);
    // When TakeOver yields an object, the wx navigation events are left unbound; otherwise they
    // are the fallback.
    navigations_ = WebKitNavigations::TakeOver(*web_, *this);
    if (navigations_) return;
    web_->Bind(wxEVT_WEBVIEW_NAVIGATING, &MainFrame::OnNavigating, this);
    web_->Bind(wxEVT_WEBVIEW_NEWWINDOW, &MainFrame::OnNewWindow, this);
}

bool MainFrame::OnEngineNavigation(const EngineRequest& request) {
    // The initial blank document, and a frame's empty one, are no navigation of a page.
    if (request.url.starts_with("about:")) return false;
    Navigation navigation{AddressOfViewUrl(request.url), Navigation::Origin::Page, request.frame, request.byUser};
    // Only the first navigation to the address Navigate asked for counts as the program's own;
    // clearing it makes a later one to the same address count as the page's.
    if (!askedAddress_.empty() && navigation.address == askedAddress_) {
        navigation.origin = Navigation::Origin::Program;
        navigation.frame = Navigation::Frame::Main;
        askedAddress_.clear();
    }
    // True vetoes the navigation in OnNavigating.
    return events_.OnBeforeNavigate(navigation);
}

void MainFrame::OnEngineNewWindow(const EngineRequest& request) {
    if (request.url.empty() || request.url.starts_with("about:")) return;
    const Navigation navigation{AddressOfViewUrl(request.url), Navigation::Origin::Page, request.frame,
                                request.byUser};
    // Deferred until the engine's request is handled; when OnNewWindow agrees, the address opens
    // in this window instead.
    CallAfter([this, navigation] {
        if (events_.OnNewWindow(navigation)) Navigate(navigation.address);
    });
}

void MainFrame::OnNavigating(wxWebViewEvent& event) {
    EngineRequest request;
    // The wx event gives only the URL, so frame and byUser keep EngineRequest's defaults.
    request.url = PathFromWx(event.GetURL());
    if (OnEngineNavigation(request)) event.Veto();
}

void MainFrame::OnNewWindow(wxWebViewEvent& event) {
    EngineRequest request;
    request.url = PathFromWx(event.GetURL());
    OnEngineNewWindow(request);
}

void MainFrame::Navigate(const std::string& address) {
    // Recorded before loading, so OnEngineNavigation sees it for the navigation this starts.
    askedAddress_ = address;
    web_->LoadURL(UrlFromAddress(address));
}

void MainFrame::GoBack() {
    if (web_->CanGoBack()) web_->GoBack();
}

void MainFrame::GoForward() {
    if (web_->CanGoForward()) web_->GoForward();
}

void MainFrame::Refresh() { web_->Reload(); }

std::string MainFrame::CurrentAddress() const { return AddressFromUrl(web_->GetCurrentURL()); }

// For example, 150 gives a zoom factor of 1.5.
void MainFrame::SetZoomPercent(int percent) { web_->SetZoomFactor(percent / 100.0f); }

void MainFrame::Print() { web_->Print(); }

void MainFrame::SetSilent(bool) {
    // The embedded browser shows no script error dialogs of its own; its log goes to stderr.
}

void MainFrame::SetTitle(const std::string& title) { wxFrame::SetTitle(ToWx(title)); }

void MainFrame::BringToFront() {
    // Shown and painted at once the first time, before it is raised and focused.
    if (!IsShown()) {
        Show(true);
        Update();
    }
    Raise();
    web_->SetFocus();
}

// Close(false) may be vetoed, so it goes through OnClose.
void MainFrame::CloseWindow() { Close(false); }

void MainFrame::StartTimer(int timerId, int milliseconds) {
    // One wxTimer per id, created on first use with that id, so OnTimerEvent can report which one
    // fired; starting it again replaces its pending tick.
    auto& timer = timers_[timerId];
    if (!timer) timer = std::make_unique<wxTimer>(this, timerId);
    timer->StartOnce(milliseconds);
}

void MainFrame::StopTimer(int timerId) {
    auto found = timers_.find(timerId);
    // An id that was never started is ignored.
    if (found != timers_.end()) found->second->Stop();
}

void MainFrame::OnTimerEvent(wxTimerEvent& event) { events_.OnTimer(event.GetId()); }

}  // namespace qen
