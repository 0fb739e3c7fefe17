/*
 * Draws the dialogs' raised look with system colours through the drawing.h helpers. Sunken borders
 * take a screen rectangle and draw through the dialog's own window context. Caption frames draw on
 * the caller's context and restore its background colour. The remaining helpers convert control
 * rectangles, centre a dialog and set control colours.
 */
#include "dialogs/dialog_frames.h"

#include <cstdint>

#include "dialogs/drawing.h"

namespace dialogs {

using namespace win;

// [SECTION] Frames
void draw_sunken_border(HWND window, RECT r) {
    WindowDC dc(window);
    if (!dc.hdc) return;
    // GetWindowRect gives screen coordinates. The RECT is passed as its two POINTs, and a null
    // source maps them from the screen into the window's coordinates.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    // Each line runs through three corners. Since polylines exclude their end point, the shadow
    // stops short of (right, top - 2), which the light line then starts from.
    const POINT shadow[] = {{r.left - 2, r.bottom}, {r.left - 2, r.top - 2}, {r.right, r.top - 2}};
    const POINT light[] = {{r.right, r.top - 2}, {r.right, r.bottom}, {r.left - 2, r.bottom}};
    draw_polyline(dc.hdc, GetSysColor(COLOR_BTNSHADOW), shadow, 3);
    draw_polyline(dc.hdc, GetSysColor(COLOR_BTNHIGHLIGHT), light, 3);
}

void draw_sunken_border_around(HWND dialog, int id) {
    RECT r;
    if (HWND item = GetDlgItem(dialog, id); item && GetWindowRect(item, &r))
        draw_sunken_border(dialog, r);
}

void draw_caption_frame(HDC hdc, const RECT& f, std::string_view caption, HFONT font) {
    // A closed loop of five points; the copy one pixel right and down in highlight gives the
    // etched edge.
    const POINT shadow[] = {{f.left, f.top},
                            {f.left, f.bottom},
                            {f.right, f.bottom},
                            {f.right, f.top},
                            {f.left, f.top}};
    const POINT light[] = {{f.left + 1, f.top + 1},
                           {f.left + 1, f.bottom + 1},
                           {f.right + 1, f.bottom + 1},
                           {f.right + 1, f.top + 1},
                           {f.left + 1, f.top + 1}};
    draw_polyline(hdc, GetSysColor(COLOR_BTNSHADOW), shadow, 5);
    draw_polyline(hdc, GetSysColor(COLOR_BTNHIGHLIGHT), light, 5);
    // Saved here and restored below, because draw_text_on_face sets the background without putting
    // it back.
    const COLORREF previous_background = SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
    draw_text_on_face(hdc, font, f.left + kCaptionIndent, f.top - kCaptionRaise, caption);
    SetBkColor(hdc, previous_background);
}

RECT item_rect_in_client(HWND dialog, int id) {
    // Zeroed, so a missing control or failed call yields an empty rectangle at the origin.
    RECT r{};
    if (HWND item = GetDlgItem(dialog, id); item && GetWindowRect(item, &r))
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// [SECTION] Dialog behaviour
void centre_dialog(HWND dialog) {
    RECT r;
    GetWindowRect(dialog, &r);
    const int16_t width = int16_t(r.right - r.left);
    const int16_t height = int16_t(r.bottom - r.top);
    // With a 640-pixel screen and a 300-pixel dialog: (640 - 300) / 2 = 170.
    const int16_t x = int16_t(int16_t(GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    const int16_t y = int16_t(int16_t(GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    MoveWindow(dialog, x, y, width, height, TRUE);
}

BOOL face_colours(HDC hdc, HBRUSH face_brush) {
    UnrealizeObject(face_brush);
    SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
    return DialogBrushResult(face_brush);
}

}  // namespace dialogs
