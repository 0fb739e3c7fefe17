// The main window: its class, its creation with the fifteen controls, and the window procedure
// that dispatches its messages.
#pragma once

#include "frontend/front_state.h"

namespace frontend {

// Program start, before the window: the options cleared, the button-face brush made, the four
// style icons loaded (the first is current) and the window class defined. False when the class
// cannot be defined.
bool prepare_main_window(win::HINSTANCE instance);
// The brush and the icons, at the end of the program (after the window and its class are gone).
void release_program_objects();
// Reads the screen metrics, creates the main window centred across and a quarter of the free
// height down, shows and updates it and takes its menu. nullptr on failure.
win::HWND create_main_window(int show_command);

// Outer size and place of the main window for the given screen metrics.
win::RECT main_window_rect(int screen_width, int screen_height, int border_width, int border_height,
                           int caption_height);

// The main window's window procedure.
win::LRESULT main_window_proc(win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                              win::LPARAM lParam);

}  // namespace frontend
