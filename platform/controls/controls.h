// The standard controls: "button" (push, default push, radio, check, group box, owner-drawn),
// "edit" (single line), "static", "listbox" and "combobox" (simple, drop-down list). Each is an
// ordinary window class built on the public operations of the layer; each sends its parent the
// notifications (WM_COMMAND with the code in HIWORD(wParam), the control in lParam) and asks it
// for colours with WM_CTLCOLOR.
#pragma once

namespace win::controls {

// Registers the five classes; InitPlatform calls it once.
void RegisterStandardControls();

}  // namespace win::controls
