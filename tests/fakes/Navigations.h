#pragma once
// Navigations as the view reports them, by who asked.
#include <string>

#include "platform/MainView.h"

namespace qen::test {

// The user's click on a link of the page in the main frame.
inline Navigation Click(const std::string& address) {
    return {address, Navigation::Origin::Page, Navigation::Frame::Main, true};
}

// The program's own navigation (start-up, a menu command, a deferred action).
inline Navigation ByProgram(const std::string& address) {
    return {address, Navigation::Origin::Program, Navigation::Frame::Main, false};
}

}  // namespace qen::test
