// The three-dimensional look shared by every dialog of tervix (About, Preferences, Create Color
// File): the sunken border around a control, the etched caption frame around a group of
// controls, the button-face control colours and the centring at start.
#pragma once

#include <string_view>

#include "platform/windows.h"

namespace dialogs {

// [SECTION] Geometry
inline constexpr int kCaptionIndent = 10;  // caption x from the frame's left edge
inline constexpr int kCaptionRaise = 6;    // caption y above the frame's top edge

// [SECTION] Frames
// Draws a sunken border on `window` around `screen_rect` (screen coordinates, converted here):
// button-shadow lines two pixels left of and above the rectangle, button-highlight lines along
// the first column to its right and the first row below it. Give the dialog as `window`: the
// border lies outside the control, where a control's own context cannot draw.
void draw_sunken_border(win::HWND window, win::RECT screen_rect);
// The same around the window rectangle of the dialog's control `id`.
void draw_sunken_border_around(win::HWND dialog, int id);

// Draws an etched frame on `frame` (coordinates of `hdc`) with `caption` written on its top edge
// at (left + 10, top - 6) in `font` on an opaque button-face background. Draws on the caller's
// context (usually the paint context) and leaves its font and background colour as they were.
void draw_caption_frame(win::HDC hdc, const win::RECT& frame, std::string_view caption,
                        win::HFONT font);

// The window rectangle of the dialog's control `id` in the dialog's client coordinates.
win::RECT item_rect_in_client(win::HWND dialog, int id);

// [SECTION] Dialog behaviour
// Centres the dialog on the screen, keeping its size (16-bit divisions truncating toward zero),
// and repaints it.
void centre_dialog(win::HWND dialog);
// The control colours of a dialog: `face_brush` (the button-face brush) with its origin reset and
// the text background set to the button-face colour. Return the result from the dialog procedure.
win::BOOL face_colours(win::HDC hdc, win::HBRUSH face_brush);

}  // namespace dialogs
