#pragma once
#include "platform/Platform.h"
#include "backends/wx/MainFrame.h"
#include "backends/posix/PosixSystem.h"
#include "backends/wx/WxDialogs.h"
#include "backends/wx/WxSettings.h"
#include "backends/wx/WxUi.h"

#include <wx/weakref.h>  // after the toolkit's other headers, which it relies on

namespace qen {

class WxPlatform : public Platform {
public:
    Ui& ui() override { return ui_; }
    Settings& settings() override { return settings_; }
    System& system() override { return system_; }
    MainView* CreateMainWindow(ViewEvents& events) override;

    // The main window; null once it has been destroyed.
    MainFrame* frame() const { return frame_.get(); }
    WxUi& wxUi() { return ui_; }
    FeatureDialogs dialogs() { return dialogs_.Dialogs(); }
    // The window was asked to close while a dialog or a wait ran; it is to close from the
    // main loop.
    bool ClosePutOff() const { return closePutOff_; }

private:
    WxUi ui_;
    WxDialogs dialogs_{ui_};
    WxSettings settings_;
    PosixSystem system_;
    wxWeakRef<MainFrame> frame_;
    bool closePutOff_ = false;
};

}  // namespace qen
