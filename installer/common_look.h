// The look shared by the installer's dialogs: centred on the screen, the button face behind
// every control, a raised frame around the panel and inset frames around fields.
#pragma once

#include "platform/windows.h"

namespace installer {

void center_dialog(win::HWND dialog);
// WM_CTLCOLOR of edit fields, buttons, the dialog and static controls: the button-face brush.
// FALSE (default colours) for other kinds.
win::BOOL common_colors(win::WPARAM wParam, win::LPARAM lParam);
// The same for a window procedure: the brush itself, or nullptr.
win::HBRUSH face_colors(win::WPARAM wParam, win::LPARAM lParam);
// WM_PAINT: the panel `panel_id` is painted first, then its raised frame and, when `inset_id`
// is not 0, an inset frame `inset` pixels out around that control.
void paint_frames(win::HWND dialog, int panel_id, int inset_id, int inset);

// Handles the common messages for a dialog procedure; true when `message` was one of them.
bool handle_common_look(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                        int panel_id, int inset_id, int inset, win::BOOL* result);

}  // namespace installer
