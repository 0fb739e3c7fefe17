// Small drawing helpers shared by the main window's drawing routines: a device context that is
// released on every path, and shapes whose pens and brushes never outlive the call.
#pragma once

#include <string_view>

#include "frontend/front_state.h"

namespace frontend {

struct WindowDC {
    HWND hwnd;
    HDC hdc;
    explicit WindowDC(HWND w) : hwnd(w), hdc(w ? GetDC(w) : nullptr) {}
    ~WindowDC() {
        if (hdc) ReleaseDC(hwnd, hdc);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
};

// A rectangle outlined in `outline` and filled with `fill` (right and bottom excluded).
void outlined_rectangle(HDC hdc, COLORREF outline, COLORREF fill, const RECT& r);
// A polyline through `points` in `color`, each segment up to, not including, its end point.
void draw_polyline(HDC hdc, COLORREF color, const POINT* points, int count);
// Text with the given font (none: the context's font) on an opaque button-face background.
void draw_text_on_face(HDC hdc, HFONT font, int x, int y, std::string_view text);

// The status line drawn into a context the caller holds (painting).
void draw_status_line_on(HDC hdc, int index);

}  // namespace frontend
