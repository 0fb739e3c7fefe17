// The X display's dots per inch where SDL cannot tell them (no physical size from RandR, as
// on virtual displays): the desktop's Xft.dpi setting, else the screen's size in millimetres.
// Apart from the backend because the X11 headers define names such as None and Status.
#include "backend/backend_internal.h"  // before the X11 headers and their macros

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

namespace win::backend {

float x11_display_dpi() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    float dpi = 0;
    if (const char* setting = XGetDefault(display, "Xft", "dpi"))
        dpi = std::strtof(setting, nullptr);
    const int screen = DefaultScreen(display);
    if (dpi <= 0 && DisplayWidthMM(display, screen) > 0)
        dpi = float(DisplayWidth(display, screen)) * 25.4f / float(DisplayWidthMM(display, screen));
    XCloseDisplay(display);
    return dpi;
}

}  // namespace win::backend
