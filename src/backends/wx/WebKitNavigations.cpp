/*
 * Replaces the toolkit's handlers for WebKitGTK's decide-policy and create signals with its own,
 * using engine functions looked up by name. TakeOver disconnects the toolkit's two handlers,
 * connects three of its own, and adds a script to the top frame. That script posts the user's
 * input to a message handler in the program's own world. Each input message updates a
 * UserInputWatch. Each navigation or window request is described with that watch's help and passed
 * to the EngineRequests handler, whose answer decides whether the engine uses or ignores it.
 */
#include "backends/wx/WebKitNavigations.h"

#include <string_view>

#include <wx/webview.h>

#include "backends/wx/EngineCalls.h"

namespace qen {

namespace {

// WebKitGTK's values.
constexpr int kNavigationDecision = 0;  // WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION
constexpr int kNewWindowDecision = 1;   // WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION
constexpr int kBackForward = 2;         // WEBKIT_NAVIGATION_TYPE_BACK_FORWARD
constexpr int kReload = 3;              // WEBKIT_NAVIGATION_TYPE_RELOAD
constexpr int kTopFrameOnly = 1;        // WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
constexpr int kAtDocumentStart = 0;     // WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
constexpr int kMatchSignalAndData = 1 | 16;  // G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA

// The script world of the program's own; the page's scripts cannot reach into it.
constexpr const char* kWorld = "qen-runtime";
// Must match the name the script posts to and the signal detail that TakeOver connects.
constexpr const char* kInputHandler = "qenInput";
// Reports the user's input the main frame's page gets (see UserInputWatch).
constexpr const char* kInputScript = R"(
(function () {
  function report(what) { window.webkit.messageHandlers.qenInput.postMessage(what); }
  function input(event) {
    if (!event.isTrusted) return;
    var target = event.target;
    var link = event.type === "click" && target && target.closest ? target.closest("a[href], area[href]") : null;
    report(link ? "link " + link.href : "input");
  }
  ["pointerdown", "mousedown", "touchstart", "keydown", "click"].forEach(function (type) {
    window.addEventListener(type, input, true);
  });
  window.addEventListener("blur", function (event) { if (event.target === window) report("left"); }, true);
})();
)";

// Each function is looked up by name and may be null when the library lacks it. Complete is true
// only when every one was found.
struct Calls {
    unsigned long (*viewType)() = Lookup<unsigned long (*)()>("webkit_web_view_get_type");
    unsigned (*signalLookup)(const char*, unsigned long) =
        Lookup<unsigned (*)(const char*, unsigned long)>("g_signal_lookup");
    unsigned long (*findHandler)(void*, int, unsigned, unsigned, void*, void*, void*) =
        Lookup<unsigned long (*)(void*, int, unsigned, unsigned, void*, void*, void*)>("g_signal_handler_find");
    void (*disconnect)(void*, unsigned long) = Lookup<void (*)(void*, unsigned long)>("g_signal_handler_disconnect");
    unsigned long (*connect)(void*, const char*, SignalCallback, void*, void*, int) =
        Lookup<unsigned long (*)(void*, const char*, SignalCallback, void*, void*, int)>("g_signal_connect_data");
    void* (*actionOf)(void*) = Lookup<void* (*)(void*)>("webkit_navigation_policy_decision_get_navigation_action");
    void* (*requestOf)(void*) = Lookup<void* (*)(void*)>("webkit_navigation_action_get_request");
    int (*navigationType)(void*) = Lookup<int (*)(void*)>("webkit_navigation_action_get_navigation_type");
    int (*userGesture)(void*) = Lookup<int (*)(void*)>("webkit_navigation_action_is_user_gesture");
    int (*redirect)(void*) = Lookup<int (*)(void*)>("webkit_navigation_action_is_redirect");
    const char* (*uri)(void*) = Lookup<const char* (*)(void*)>("webkit_uri_request_get_uri");
    void (*use)(void*) = Lookup<void (*)(void*)>("webkit_policy_decision_use");
    void (*ignore)(void*) = Lookup<void (*)(void*)>("webkit_policy_decision_ignore");
    void* (*contentManager)(void*) = Lookup<void* (*)(void*)>("webkit_web_view_get_user_content_manager");
    int (*registerHandler)(void*, const char*, const char*) =
        Lookup<int (*)(void*, const char*, const char*)>("webkit_user_content_manager_register_script_message_handler_in_world");
    void* (*newScript)(const char*, int, int, const char*, const char* const*, const char* const*) =
        Lookup<void* (*)(const char*, int, int, const char*, const char* const*, const char* const*)>(
            "webkit_user_script_new_for_world");
    void (*addScript)(void*, void*) = Lookup<void (*)(void*, void*)>("webkit_user_content_manager_add_script");
    void (*unrefScript)(void*) = Lookup<void (*)(void*)>("webkit_user_script_unref");
    void* (*jsValue)(void*) = Lookup<void* (*)(void*)>("webkit_javascript_result_get_js_value");
    char* (*jsString)(void*) = Lookup<char* (*)(void*)>("jsc_value_to_string");
    void (*free)(void*) = Lookup<void (*)(void*)>("g_free");

    bool Complete() const {
        return viewType && signalLookup && findHandler && disconnect && connect && actionOf && requestOf &&
               navigationType && userGesture && redirect && uri && use && ignore && contentManager &&
               registerHandler && newScript && addScript && unrefScript && jsValue && jsString && free;
    }
};

// Built once, on first use, so the lookups run only once per process.
const Calls& Engine() {
    static const Calls calls;
    return calls;
}

}  // namespace

std::unique_ptr<WebKitNavigations> WebKitNavigations::TakeOver(wxWebView& web, EngineRequests& handler) {
    const Calls& engine = Engine();
    void* view = web.GetNativeBackend();
    // Every check here and below comes before the first disconnect. So whenever null is returned,
    // the toolkit's handlers are still connected and its events still work.
    if (!engine.Complete() || !view) return nullptr;
    // The toolkit's own handlers, connected with the toolkit's view as their data.
    const unsigned decideSignal = engine.signalLookup("decide-policy", engine.viewType());
    const unsigned createSignal = engine.signalLookup("create", engine.viewType());
    // Matches both the signal id and the data. The toolkit connected its handlers with the
    // wxWebView as their data, so passing &web finds its handlers and no others on the view. A
    // result of 0 means none was found.
    const unsigned long toolkitDecide =
        engine.findHandler(view, kMatchSignalAndData, decideSignal, 0, nullptr, nullptr, &web);
    const unsigned long toolkitCreate =
        engine.findHandler(view, kMatchSignalAndData, createSignal, 0, nullptr, nullptr, &web);
    void* manager = engine.contentManager(view);
    if (!toolkitDecide || !toolkitCreate || !manager || !engine.registerHandler(manager, kInputHandler, kWorld))
        return nullptr;
    // Both toolkit handlers are removed before ours are connected, so the toolkit answers neither
    // signal any more.
    engine.disconnect(view, toolkitDecide);
    engine.disconnect(view, toolkitCreate);

    // The new object is the data pointer of all three handlers, so it must stay alive while they
    // are connected. Its destructor disconnects them.
    std::unique_ptr<WebKitNavigations> self(new WebKitNavigations(view, handler));
    self->manager_ = manager;
    // handlers_ keeps a fixed order: decide-policy, then create, then the manager's message
    // signal. The destructor relies on this order.
    self->handlers_[0] = engine.connect(view, "decide-policy", reinterpret_cast<SignalCallback>(&OnDecidePolicy),
                                        self.get(), nullptr, 0);
    self->handlers_[1] =
        engine.connect(view, "create", reinterpret_cast<SignalCallback>(&OnCreate), self.get(), nullptr, 0);
    // The signal detail limits this handler to messages posted to kInputHandler.
    self->handlers_[2] =
        engine.connect(manager, (std::string("script-message-received::") + kInputHandler).c_str(),
                       reinterpret_cast<SignalCallback>(&OnInputMessage), self.get(), nullptr, 0);
    // The script is added only when it could be created. Without it, no input is reported and the
    // watch never leaves its starting state. As a result, every user navigation that is not back,
    // forward or reload comes out as Sub.
    if (void* script = engine.newScript(kInputScript, kTopFrameOnly, kAtDocumentStart, kWorld, nullptr, nullptr)) {
        engine.addScript(manager, script);
        engine.unrefScript(script);
    }
    return self;
}

// Disconnects in the order TakeOver stored the handlers: the first two from the view and the third
// from the manager.
WebKitNavigations::~WebKitNavigations() {
    const Calls& engine = Engine();
    engine.disconnect(view_, handlers_[0]);
    engine.disconnect(view_, handlers_[1]);
    engine.disconnect(manager_, handlers_[2]);
}

// Builds the request from the navigation action. The URL is empty when the engine gives none.
// Back, forward and reload keep byUser false and frame Unknown. Example: a user's click on a link
// the watch has just seen activated in the page gives byUser true and frame Main.
EngineRequest WebKitNavigations::Describe(void* action) {
    const Calls& engine = Engine();
    EngineRequest request;
    const char* uri = engine.uri(engine.requestOf(action));
    request.url = uri ? uri : "";
    const int type = engine.navigationType(action);
    // A move through the history goes back to a page let in before: nobody's click, and the
    // view cannot tell whose frame it is. A server's redirect is the server's, not the user's.
    if (type == kBackForward || type == kReload) return request;
    request.byUser = engine.userGesture(action) && !engine.redirect(action);
    // The watch is asked only for user navigations, because its link match is used up once. A
    // second user request for the same URL gets Unknown.
    if (request.byUser) request.frame = input_.FrameOfUserNavigation(request.url);
    return request;
}

// Returning 1 means this handler made the decision. Returning 0 leaves any other decision type to
// the engine.
int WebKitNavigations::OnDecidePolicy(void*, void* decision, int type, void* data) {
    if (type != kNavigationDecision && type != kNewWindowDecision) return 0;  // the engine's default
    auto* self = static_cast<WebKitNavigations*>(data);
    const Calls& engine = Engine();
    const EngineRequest request = self->Describe(engine.actionOf(decision));
    // A new-window decision is always ignored, and the handler is told only after the ignore call.
    if (type == kNewWindowDecision) {
        engine.ignore(decision);
        self->handler_.OnEngineNewWindow(request);
    } else if (self->handler_.OnEngineNavigation(request)) {
        engine.ignore(decision);
    } else {
        engine.use(decision);
    }
    return 1;
}

// Tells the handler about the request and returns null, so the engine gets no view for a new
// window.
void* WebKitNavigations::OnCreate(void*, void* action, void* data) {
    auto* self = static_cast<WebKitNavigations*>(data);
    self->handler_.OnEngineNewWindow(self->Describe(action));
    return nullptr;
}

// A message is "left", or "link " followed by an address, or anything else, which counts as input
// in the page. Example: "link X" calls InPage with X.
void WebKitNavigations::OnInputMessage(void*, void* result, void* data) {
    auto* self = static_cast<WebKitNavigations*>(data);
    const Calls& engine = Engine();
    char* text = engine.jsString(engine.jsValue(result));
    if (!text) return;
    const std::string_view message = text;
    constexpr std::string_view kLink = "link ";
    if (message == "left")
        self->input_.LeftPage();
    else if (message.starts_with(kLink))
        self->input_.InPage(std::string(message.substr(kLink.size())));
    else
        self->input_.InPage();
    // Freed on every branch that got a string. InPage receives a std::string copy of the link, not
    // the freed buffer.
    engine.free(text);
}

}  // namespace qen
