/*
 * Gives installer dialogs a shared look: centred on the screen, button-face backgrounds for their
 * controls, a raised frame around a panel control, and an optional sunken frame around a second
 * control. A dialog procedure passes each message to handle_common_look first, which handles the
 * colour and paint messages and leaves the rest. The face brush comes from the shared installer
 * state, or from the system's button-face brush when none was made.
 */
#include "installer/common_look.h"

#include <array>

#include "installer/installer_state.h"

namespace installer {

using namespace win;

namespace {

RECT item_rect_in_client(HWND dialog, int id) {
    RECT r{};
    if (HWND item = GetDlgItem(dialog, id); item != nullptr && GetWindowRect(item, &r))
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Two polylines in one pen each: the top-left half, then the bottom-right half.
void draw_frame(HDC dc, const RECT& r, int inset, COLORREF top_left, COLORREF bottom_right) {
    const std::array<POINT, 3> first = {
        {{r.left - inset, r.bottom}, {r.left - inset, r.top - inset}, {r.right, r.top - inset}}};
    const std::array<POINT, 3> second = {
        {{r.right, r.top - inset}, {r.right, r.bottom}, {r.left - inset, r.bottom}}};
    for (const auto& [points, color] :
         {std::pair{first, top_left}, std::pair{second, bottom_right}}) {
        HPEN pen = CreatePen(PS_SOLID, 1, color);
        HGDIOBJ previous = SelectObject(dc, pen);
        MoveToEx(dc, points[0].x, points[0].y, nullptr);
        LineTo(dc, points[1].x, points[1].y);
        LineTo(dc, points[2].x, points[2].y);
        // The old pen is put back before this one is deleted, so no deleted pen stays selected.
        SelectObject(dc, previous);
        DeleteObject(pen);
    }
}

}  // namespace

void center_dialog(HWND dialog) {
    RECT r;
    GetWindowRect(dialog, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    // For example, a 300 px wide dialog on a 640 px screen goes to x 170; the size is kept and the
    // dialog is not activated.
    SetWindowPos(dialog, HWND_TOP, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    // The main window is left disabled behind the dialog: here it is a window of its own that
    // would otherwise come up over the dialog when clicked.
}

HBRUSH face_colors(WPARAM wParam, LPARAM lParam) {
    const UINT type = reinterpret_cast<const CTLCOLOR*>(lParam)->type;
    // Other control kinds get nullptr and keep their default colours.
    if (type != CTLCOLOR_EDIT && type != CTLCOLOR_BTN && type != CTLCOLOR_DLG &&
        type != CTLCOLOR_STATIC)
        return nullptr;
    HBRUSH brush = installer_state().face_brush != nullptr ? installer_state().face_brush
                                                           : GetSysColorBrush(COLOR_BTNFACE);
    // Resets the brush origin before the brush is handed back for painting.
    UnrealizeObject(brush);
    SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
    return brush;
}

BOOL common_colors(WPARAM wParam, LPARAM lParam) {
    return DialogBrushResult(face_colors(wParam, lParam));
}

void paint_frames(HWND dialog, int panel_id, int inset_id, int inset) {
    PAINTSTRUCT ps;
    // Validates the update region so the dialog is not asked to paint again; the frames are then
    // drawn through a separate context.
    BeginPaint(dialog, &ps);
    EndPaint(dialog, &ps);
    // The panel covers the inset frame's place: it is painted before the frames are drawn.
    if (HWND panel = GetDlgItem(dialog, panel_id)) UpdateWindow(panel);
    HDC dc = GetDC(dialog);
    if (dc == nullptr) return;
    draw_frame(dc, item_rect_in_client(dialog, panel_id), 1, GetSysColor(COLOR_BTNHIGHLIGHT),
               GetSysColor(COLOR_BTNSHADOW));
    if (inset_id != 0)
        draw_frame(dc, item_rect_in_client(dialog, inset_id), inset, GetSysColor(COLOR_BTNSHADOW),
                   GetSysColor(COLOR_BTNHIGHLIGHT));
    ReleaseDC(dialog, dc);
}

bool handle_common_look(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, int panel_id,
                        int inset_id, int inset, BOOL* result) {
    switch (message) {
    case WM_CTLCOLOR: *result = common_colors(wParam, lParam); return true;
    case WM_PAINT:
        paint_frames(dialog, panel_id, inset_id, inset);
        *result = FALSE;
        return true;
    // Other messages return false and leave *result unchanged.
    default: return false;
    }
}

}  // namespace installer
