// Small drawing helpers shared by the main window and its dialogs: a device context that is
// released on every path, and shapes whose pens and brushes never outlive the call.
#pragma once

#include <string_view>

#include "platform/windows.h"

namespace dialogs {

struct WindowDC {
    win::HWND hwnd;
    win::HDC hdc;
    explicit WindowDC(win::HWND w) : hwnd(w), hdc(w ? win::GetDC(w) : nullptr) {}
    ~WindowDC() {
        if (hdc) win::ReleaseDC(hwnd, hdc);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
};

// A rectangle outlined in `outline` and filled with `fill` (right and bottom excluded).
void outlined_rectangle(win::HDC hdc, win::COLORREF outline, win::COLORREF fill,
                        const win::RECT& r);
// A polyline through `points` in `color`, each segment up to, not including, its end point.
void draw_polyline(win::HDC hdc, win::COLORREF color, const win::POINT* points, int count);
// Text with the given font (none: the context's font) on an opaque button-face background.
void draw_text_on_face(win::HDC hdc, win::HFONT font, int x, int y, std::string_view text);

}  // namespace dialogs
