#pragma once
// WebKitGTK's navigation decisions and requests for new windows, taken over from the toolkit,
// which tells neither who started a navigation nor which frame asked, and answers a request
// for a window by handing the engine its own view back (the engine then aborts).
#include <memory>
#include <string>

#include "platform/MainView.h"
#include "backends/wx/UserInputWatch.h"

class wxWebView;

namespace qen {

// A navigation or a request for a window, as the engine tells it.
struct EngineRequest {
    std::string url;  // as the engine gives it (UTF-8)
    Navigation::Frame frame = Navigation::Frame::Unknown;
    bool byUser = false;
};

class EngineRequests {
public:
    virtual ~EngineRequests() = default;
    // Before each navigation of any frame; true cancels it.
    virtual bool OnEngineNavigation(const EngineRequest& request) = 0;
    // A page asks for a new window; none is ever made. Called while the page waits for the
    // answer: anything that can take long (a message, a navigation) goes after it.
    virtual void OnEngineNewWindow(const EngineRequest& request) = 0;
};

class WebKitNavigations {
public:
    // Takes the decisions of `web` over for `handler`; null when the engine lacks a call
    // this needs, and the toolkit's own events stay.
    static std::unique_ptr<WebKitNavigations> TakeOver(wxWebView& web, EngineRequests& handler);
    ~WebKitNavigations();

    WebKitNavigations(const WebKitNavigations&) = delete;
    WebKitNavigations& operator=(const WebKitNavigations&) = delete;

private:
    WebKitNavigations(void* view, EngineRequests& handler) : view_(view), handler_(handler) {}

    static int OnDecidePolicy(void* view, void* decision, int type, void* self);
    static void* OnCreate(void* view, void* action, void* self);
    static void OnInputMessage(void* manager, void* result, void* self);
    EngineRequest Describe(void* action);

    void* view_;
    void* manager_ = nullptr;  // the view's user content manager
    EngineRequests& handler_;
    UserInputWatch input_;
    unsigned long handlers_[3] = {};
};

}  // namespace qen
