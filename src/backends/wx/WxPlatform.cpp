#include "backends/wx/WxPlatform.h"

#include <wx/display.h>

#include "backends/wx/CloseBoxWatch.h"
#include "backends/wx/MainFrame.h"

namespace qen {

MainView* WxPlatform::CreateMainWindow(ViewEvents& events) {
    auto* frame = new MainFrame(events);
    frame_ = frame;
    frame->PutOffCloseWhile([this] { return ui_.ClosingMustWait(); }, [this] { closePutOff_ = true; });
    // Without a window manager maximizing does nothing, so start at the display's size.
    wxDisplay display(static_cast<unsigned>(0));
    frame->SetSize(display.GetClientArea());
    frame->Maximize(true);
    // Shown by BringToFront: the browser starts now, the window appears once there is a
    // page to show.
    // The close box pressed while a dialog or a wait runs ends the program as a termination
    // request does, once they have ended.
    WatchCloseBox(*frame, [this] {
        if (ui_.ClosingMustWait()) closePutOff_ = true;
    });
    ui_.SetParentWindow(frame);
    return frame;
}

}  // namespace qen
