#pragma once
// The GTK and WebKit calls of the backend are looked up in the libraries the toolkit has
// already loaded, so the build needs none of their development headers.
#include <dlfcn.h>

namespace qen {

template <typename Function>
Function Lookup(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

// GLib's generic callback type, as signals are connected with.
using SignalCallback = void (*)();

}  // namespace qen
