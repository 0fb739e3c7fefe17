// Window manager hints for dialogs on X11, beside SDL (which has no call for them). Kept apart
// from the backend because the X11 headers define names such as None and Status.
#include "backend/backend_internal.h"  // before the X11 headers and their macros

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace win::backend {

// A dialog offers only moving and closing: no minimise, maximise or fullscreen, which a window
// of fixed size that the program keeps modal cannot honour. Its state is modal. Other displays
// than X11 get the transient-for that SDL sets only.
void offer_only_move_and_close(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    const Window w = info.info.x11.window;
    // Motif hints: the functions and decorations fields are in use; functions move and close;
    // all decorations (the caption and its close button stay).
    constexpr long kFunctions = 1, kDecorations = 2, kMove = 4, kClose = 32, kAllDecorations = 1;
    const long motif[5] = {kFunctions | kDecorations, kMove | kClose, kAllDecorations, 0, 0};
    const Atom motif_hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, w, motif_hints, motif_hints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
    // Set before the window is first shown, the state needs no message to the window manager.
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
    XChangeProperty(display, w, state, XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<const unsigned char*>(&modal), 1);
    XFlush(display);
}

}  // namespace win::backend
