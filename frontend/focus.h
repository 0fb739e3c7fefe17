// The focus holder: the control that gets the keyboard focus back after a dialog, a message box
// or a reactivation of the main window. Commands and keys update it before they move the focus.
#pragma once

namespace frontend {

// The holder becomes the control that has the focus (kept when the focus is elsewhere).
void remember_focus_holder();
void give_focus_to_holder();
// The control becomes holder and gets the focus; the status line shows text `status`.
void move_focus(int control, int status);
// The Exit button becomes holder and gets the focus; status 15.
void exit_focus();

}  // namespace frontend
