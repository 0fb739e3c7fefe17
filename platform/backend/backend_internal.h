// Inside backend/: the two backends' constructors and what they share.
#pragma once

#include "backend/backend.h"

struct SDL_Window;

namespace win::backend {

Backend* create_headless_backend();
Backend* create_sdl_backend();

// X11 hints that make an SDL window a dialog of fixed size: only moving and closing offered,
// modal state (dialog_hints.cpp).
void offer_only_move_and_close(SDL_Window* window);

// The X display's dots per inch from the X server (x11_display_dpi.cpp); 0 when unknown or the
// display is not X11.
float x11_display_dpi();

// Keeps a message sent to a window that was destroyed meanwhile from ending the program
// (x11_errors.cpp).
void ignore_messages_to_gone_windows();

}  // namespace win::backend
