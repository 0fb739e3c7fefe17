/*
 * Draws the owner-drawn colour buttons. The whole face is filled first, and then a raised or a
 * sunken bevel is drawn around an inset colour swatch, with a focus rectangle when the button has
 * focus. swatch_color maps a button id to a named engine colour. Pens are made and deleted on each
 * draw, while the brushes come from the caller.
 */
#include "coloreditor/color_buttons.h"

#include <initializer_list>

#include "engine/named_colors.h"

namespace coloreditor {

using namespace win;

namespace {

// A line from `from` toward `to`, drawn by MoveTo and LineTo.
struct Segment {
    POINT from, to;  // drawn up to, not including, `to`
};

void draw_segments(HDC hdc, int width, int color_index, std::initializer_list<Segment> segments) {
    // The previous pen is selected back before DeleteObject, so the new pen is not still in the
    // context when it is deleted.
    HPEN pen = CreatePen(PS_SOLID, width, GetSysColor(color_index));
    HGDIOBJ previous = SelectObject(hdc, pen);
    for (const Segment& s : segments) {
        MoveTo(hdc, s.from.x, s.from.y);
        LineTo(hdc, s.to.x, s.to.y);
    }
    SelectObject(hdc, previous);
    DeleteObject(pen);
}

// Filled with `brush`, outlined with the context's pen (the default black one).
void brush_rectangle(HDC hdc, HBRUSH brush, int left, int top, int right, int bottom) {
    // The brush is only borrowed: it is selected back out but not deleted.
    HGDIOBJ previous = SelectObject(hdc, brush);
    Rectangle(hdc, left, top, right, bottom);
    SelectObject(hdc, previous);
}

void focus_rectangle(HDC hdc, int left, int top, int right, int bottom) {
    const RECT r{left, top, right, bottom};
    DrawFocusRect(hdc, &r);
}

void draw_raised(HDC hdc, const RECT& r, HBRUSH swatch, bool focused) {
    const int l = r.left, t = r.top, rt = r.right, b = r.bottom;
    // Highlight lines two pixels wide run down the left and across the top, and shadow lines run
    // down the right and across the bottom.
    draw_segments(hdc, 1, COLOR_BTNHIGHLIGHT,
                  {{{l + 1, b - 3}, {l + 1, t}},
                   {{l + 2, b - 3}, {l + 2, t}},
                   {{l + 3, t + 1}, {rt - 1, t + 1}},
                   {{l + 3, t + 2}, {rt - 2, t + 2}}});
    draw_segments(hdc, 1, COLOR_BTNSHADOW,
                  {{{rt - 2, t + 1}, {rt - 2, b - 1}},
                   {{rt - 3, t + 2}, {rt - 3, b - 1}},
                   {{rt - 4, b - 2}, {l, b - 2}},
                   {{rt - 4, b - 3}, {l + 1, b - 3}}});
    // The swatch sits 6 pixels inside the button, and the focus rectangle at 4 lies between it and
    // the bevel.
    brush_rectangle(hdc, swatch, l + 6, t + 6, rt - 6, b - 6);
    if (focused) focus_rectangle(hdc, l + 4, t + 4, rt - 4, b - 4);
}

// Pressed: a wide shadow along the left and top, the swatch one pixel right and down.
void draw_sunken(HDC hdc, const RECT& r, HBRUSH swatch, bool focused) {
    const int l = r.left, t = r.top, rt = r.right, b = r.bottom;
    draw_segments(hdc, 2, COLOR_BTNSHADOW,
                  {{{l + 2, b - 2}, {l + 2, t + 2}}, {{l + 2, t + 2}, {rt - 2, t + 2}}});
    // The insets are 7 on the left and top and 5 on the right and bottom, which keeps the swatch's
    // size while shifting it one pixel right and down from the raised inset of 6.
    brush_rectangle(hdc, swatch, l + 7, t + 7, rt - 5, b - 5);
    if (focused) focus_rectangle(hdc, l + 5, t + 5, rt - 3, b - 3);
}

}  // namespace

COLORREF swatch_color(int id) {
    // The offset from kFirstColorButton is masked to 0..15, so id kFirstColorButton + 17 gives
    // index 1. find_named_color's result is used directly as an index into kNamedColors.
    const int color = engine::find_named_color(kButtonNames[size_t((id - kFirstColorButton) & 15)]);
    const engine::ColorComponents& value = engine::kNamedColors[size_t(color)].value;
    return RGB(value.red, value.green, value.blue);
}

void draw_color_button(const DRAWITEMSTRUCT& item, HBRUSH face, HBRUSH swatch) {
    const RECT& r = item.rcItem;
    // The face brush covers the whole item first, which clears whatever the last state drew.
    brush_rectangle(item.hDC, face, r.left, r.top, r.right, r.bottom);
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    // ODS_SELECTED is set while the button is pressed.
    if (item.itemState & ODS_SELECTED)
        draw_sunken(item.hDC, r, swatch, focused);
    else
        draw_raised(item.hDC, r, swatch, focused);
}

}  // namespace coloreditor
