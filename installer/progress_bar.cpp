/*
 * Implements the "PRO" control, which keeps its range and position in two 16-bit window words, set
 * to 100 and 0 at creation. Each setting message stores a word and repaints at once. Painting
 * frames the client area in black and asks lay_out_progress_bar for the split column and the
 * percentage label. It then draws the same centred label twice with opaque, clipped text output:
 * once over the filled part and once over the empty part, swapping the colours so the text reads
 * inverted over the fill. The two colours are shared by every bar and change only through
 * set_progress_bar_colors.
 */
#include "installer/progress_bar.h"

#include <algorithm>
#include <cstdio>

namespace installer {

using namespace win;

namespace {

// Grey fill and light grey empty part until set_progress_bar_colors replaces them.
COLORREF g_fill_color = RGB(128, 128, 128);
COLORREF g_empty_color = RGB(192, 192, 192);

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT inner;
    GetClientRect(hwnd, &inner);
    FrameRect(dc, &inner, GetStockObject(BLACK_BRUSH));
    // Shrinks the area by the one-pixel frame so neither fill nor text paints over it.
    inner = RECT{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};

    const BarLayout layout = lay_out_progress_bar(
        GetWindowWord(hwnd, kBarRangeWord), GetWindowWord(hwnd, kBarPositionWord), inner.right);
    SIZE extent;
    // The label is always four characters (for example " 50%"), so its extent centres it in the
    // inner area.
    GetTextExtentPoint(dc, layout.label.data(), 4, &extent);
    const int x0 = (inner.right - extent.cx) / 2, y0 = (inner.bottom - extent.cy) / 2;
    // Both rectangles meet at the split column; with ETO_CLIPPED each text call paints only inside
    // its own rectangle, so the one label is shown half in each colour scheme.
    const RECT filled{inner.left, inner.top, layout.split, inner.bottom};
    const RECT empty{layout.split, inner.top, inner.right, inner.bottom};
    // The opaque text output paints both parts of the bar.
    SetBkColor(dc, g_fill_color);
    SetTextColor(dc, g_empty_color);
    ExtTextOut(dc, x0, y0, ETO_OPAQUE | ETO_CLIPPED, &filled, layout.label.data(), 4, nullptr);
    SetBkColor(dc, g_empty_color);
    SetTextColor(dc, g_fill_color);
    ExtTextOut(dc, x0, y0, ETO_OPAQUE | ETO_CLIPPED, &empty, layout.label.data(), 4, nullptr);
    EndPaint(hwnd, &ps);
}

void repaint(HWND hwnd) {
    // FALSE skips erasing because paint covers the whole inner area opaquely; UpdateWindow paints
    // now instead of waiting for the message loop.
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

}  // namespace

BarLayout lay_out_progress_bar(WORD range, WORD position, int inner_right) {
    // Range 0 becomes 1 so nothing divides by zero, and the position is clamped to the range.
    // Worked: inner_right 101, range 200, position 50 gives split 101*50/200+1 = 26 and percent
    // 25, label " 25%"; the +1 steps past the frame column.
    const uint32_t r = range == 0 ? 1 : range;
    const uint32_t p = position > r ? r : position;
    BarLayout layout{};
    layout.split = int(uint32_t(inner_right) * p / r) + 1;
    // p <= r, so the percentage has at most three digits; the clamp tells the compiler so.
    const unsigned percent = std::min(p * 100 / r, 100u);
    // The five-byte label holds at most "100%" and its NUL.
    std::snprintf(layout.label.data(), layout.label.size(), "%3u%%", percent);
    return layout;
}

void set_progress_bar_colors(bool monochrome) {
    g_fill_color = monochrome ? RGB(0, 0, 0) : GetSysColor(COLOR_BTNSHADOW);
    g_empty_color = monochrome ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNFACE);
}

bool register_progress_bar_class(HINSTANCE instance, HBRUSH background) {
    WNDCLASS wc;
    // A class already registered for this instance makes the call return true without registering
    // again, so a later brush has no effect.
    if (GetClassInfo(instance, kProgressBarClass, &wc)) return true;
    wc = WNDCLASS{};
    wc.style = CS_VREDRAW | CS_HREDRAW;
    wc.lpfnWndProc = PROBARPROC;
    // Range word at offset 0, position word at offset 2.
    wc.cbWndExtra = kBarWindowBytes;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = kProgressBarClass;
    return RegisterClass(&wc) != 0;
}

LRESULT PROBARPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        SetWindowWord(hwnd, kBarRangeWord, kBarStartRange);
        SetWindowWord(hwnd, kBarPositionWord, 0);
        return 0;
    case kBarSetRange:
        SetWindowWord(hwnd, kBarRangeWord, WORD(wParam));
        repaint(hwnd);
        return 0;
    case kBarSetPosition:
        SetWindowWord(hwnd, kBarPositionWord, WORD(wParam));
        repaint(hwnd);
        return 0;
    case kBarAdvance:
        // The sum is cut to 16 bits and wraps past 65535; a position beyond the range still paints
        // as full because the layout clamps it.
        SetWindowWord(hwnd, kBarPositionWord,
                      WORD(GetWindowWord(hwnd, kBarPositionWord) + WORD(wParam)));
        repaint(hwnd);
        return 0;
    case WM_PAINT: paint(hwnd); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace installer
