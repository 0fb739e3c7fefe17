#include "frontend/focus.h"

#include "frontend/front_state.h"
#include "frontend/window_drawing.h"

namespace frontend {

using namespace win;

void remember_focus_holder() {
    // While a chooser or message box has the focus, or the window is inactive, the focus is in
    // none of our controls: the holder then stays what it was.
    HWND focus = GetFocus();
    if (control_of(focus) >= 0) front().focus_holder = focus;
}

void give_focus_to_holder() {
    if (front().focus_holder) SetFocus(front().focus_holder);
}

void move_focus(int control, int status) {
    front().focus_holder = control_handle(control);
    SetFocus(front().focus_holder);
    draw_status_line(status);
}

void exit_focus() { move_focus(kExitButton, kStatusExit); }

}  // namespace frontend
