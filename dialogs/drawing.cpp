/*
 * GDI shape and text helpers. Each creates its own pen or brush, selects it, draws, restores the
 * context's previous objects and only then deletes its own.
 */
#include "dialogs/drawing.h"

namespace dialogs {

using namespace win;

void outlined_rectangle(HDC hdc, COLORREF outline, COLORREF fill, const RECT& r) {
    HPEN pen = CreatePen(PS_SOLID, 1, outline);
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ old_pen = SelectObject(hdc, pen);
    HGDIOBJ old_brush = SelectObject(hdc, brush);
    Rectangle(hdc, r.left, r.top, r.right, r.bottom);
    // Restored before deleting, since a pen or brush still selected into a context cannot be
    // deleted.
    SelectObject(hdc, old_brush);
    SelectObject(hdc, old_pen);
    DeleteObject(brush);
    DeleteObject(pen);
}

void draw_polyline(HDC hdc, COLORREF color, const POINT* points, int count) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old_pen = SelectObject(hdc, pen);
    MoveTo(hdc, points[0].x, points[0].y);
    for (int i = 1; i < count; ++i) LineTo(hdc, points[i].x, points[i].y);
    SelectObject(hdc, old_pen);
    DeleteObject(pen);
}

void draw_text_on_face(HDC hdc, HFONT font, int x, int y, std::string_view text) {
    // A null font leaves the context's font in place, and the null result means nothing is
    // restored. TextOut takes the view's length, so no terminator is needed.
    HGDIOBJ old_font = font ? SelectObject(hdc, font) : nullptr;
    SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
    TextOut(hdc, x, y, text.data(), int(text.size()));
    if (old_font) SelectObject(hdc, old_font);
}

}  // namespace dialogs
