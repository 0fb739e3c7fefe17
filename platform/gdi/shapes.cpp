// Lines, rectangles, frames and single pixels.
#include <algorithm>
#include <cstdlib>

#include "gdi/gdi_internal.h"

namespace win::gdi {
namespace {

constexpr COLORREF kInvalidColor = 0xFFFFFFFF;  // GetPixel outside the drawable area
// Dash patterns as on/off runs of pixels.
constexpr int kDashOn = 18, kDashOff = 6, kDotOn = 3, kDotOff = 3;

// Lets Rectangle take its corners in either order.
RECT normalized(int left, int top, int right, int bottom) {
    return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                std::max(top, bottom)};
}

// Paints the four sides of `r` (surface coordinates) inward: w wide, h high.
void frame_surface_rect(HDC__& dc, const RECT& r, int w, int h, uint32_t pixel) {
    // Top and bottom strips are h high, left and right strips w wide, each clamped to r, so a
    // frame thicker than half of r fills it. With r = {0,0,10,6} and w = h = 2, the strips are
    // {0,0,10,2}, {0,4,10,6}, {0,0,2,6} and {8,0,10,6}. Corners are painted twice with the same
    // opaque pixel.
    if (rect_empty(r) || w <= 0 || h <= 0) return;
    fill_surface_rect(dc, RECT{r.left, r.top, r.right, std::min(r.bottom, r.top + h)}, pixel);
    fill_surface_rect(dc, RECT{r.left, std::max(r.top, r.bottom - h), r.right, r.bottom}, pixel);
    fill_surface_rect(dc, RECT{r.left, r.top, std::min(r.right, r.left + w), r.bottom}, pixel);
    fill_surface_rect(dc, RECT{std::max(r.left, r.right - w), r.top, r.right, r.bottom}, pixel);
}

// Whether pixel number `step` of a styled line is drawn.
bool pen_draws(int style, int step) {
    // step counts pixels from the start of this line, so a pattern restarts at every LineTo. For
    // PS_DASH, steps 0 to 17 draw and steps 18 to 23 skip, then it repeats. Any other style,
    // PS_SOLID included, draws every step.
    switch (style) {
    case PS_DASH: return step % (kDashOn + kDashOff) < kDashOn;
    case PS_DOT: return step % (kDotOn + kDotOff) < kDotOn;
    default: return true;
    }
}

// Bresenham from (x0, y0) towards (x1, y1), the end point left out. Surface coordinates.
void draw_line(HDC__& dc, const HGDIOBJ__& pen, int x0, int y0, int x1, int y1) {
    uint32_t pixel = to_pixel(pen.color);
    // dy is kept negative, so one error term (dx + dy) covers all eight directions.
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    // A wide pen paints a square of pen_width pixels at each step. Width 3 gives half 1 and covers
    // x0-1 to x0+1, centred. Width 2 also gives half 1 and covers x0-1 to x0, so even widths lean
    // up and left.
    int half = pen.pen_width / 2;
    // The loop stops on reaching (x1, y1) before drawing it, so the end point is left out and a
    // zero-length line draws nothing.
    for (int step = 0; x0 != x1 || y0 != y1; ++step) {
        if (pen_draws(pen.pen_style, step)) {
            if (pen.pen_width == 1)
                put_surface_pixel(dc, x0, y0, pixel);
            else
                fill_surface_rect(dc,
                                  RECT{x0 - half, y0 - half, x0 - half + pen.pen_width,
                                       y0 - half + pen.pen_width},
                                  pixel);
        }
        // Both tests can pass in one step, which moves diagonally.
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

}  // namespace
}  // namespace win::gdi

namespace win {

// Coordinates are cut to 16 bits, so -1 comes back as 0xFFFF. A dead DC also returns 0, the same
// as a previous position of (0, 0).
DWORD MoveTo(HDC hdc, int x, int y) {
    POINT previous;
    if (!MoveToEx(hdc, x, y, &previous)) return 0;
    return DWORD(MAKELPARAM(WORD(previous.x), WORD(previous.y)));
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
    if (!gdi::live_dc(hdc)) return FALSE;
    if (previous) *previous = hdc->state.position;
    hdc->state.position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    if (!gdi::live_dc(hdc)) return FALSE;
    // The position moves even when the pen draws nothing, so the next LineTo starts here.
    POINT from = hdc->state.position;
    hdc->state.position = POINT{x, y};
    const HGDIOBJ__* pen = hdc->state.pen;
    if (pen && pen->pen_style != PS_NULL)
        gdi::draw_line(*hdc, *pen, from.x + hdc->origin.x, from.y + hdc->origin.y,
                       x + hdc->origin.x, y + hdc->origin.y);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    if (!gdi::live_dc(hdc)) return FALSE;
    RECT r = gdi::to_surface(*hdc, gdi::normalized(left, top, right, bottom));
    const HGDIOBJ__* pen = hdc->state.pen;
    bool outline = pen && pen->pen_style != PS_NULL;
    COLORREF fill = 0;
    // The interior is filled before the outline, so the outline overwrites any overlap.
    if (gdi::brush_color(hdc->state.brush, &fill)) {
        // Without an outline the shape is one pixel smaller on the right and bottom.
        int inset = outline ? pen->pen_width : 0;
        // With a pen of width p, the interior is inset by p on every side: Rectangle(0,0,10,10)
        // with a 1-pixel pen frames {0,0,10,10} and fills {1,1,9,9}. With no pen it fills
        // {0,0,9,9}.
        RECT inside = outline
                          ? RECT{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset}
                          : RECT{r.left, r.top, r.right - 1, r.bottom - 1};
        if (!gdi::rect_empty(inside)) gdi::fill_surface_rect(*hdc, inside, gdi::to_pixel(fill));
    }
    if (outline)
        gdi::frame_surface_rect(*hdc, r, pen->pen_width, pen->pen_width, gdi::to_pixel(pen->color));
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    COLORREF color = 0;
    if (!gdi::live_dc(hdc) || !rect) return 0;
    // A brush that draws nothing still returns 1; only a dead DC or a null rect returns 0.
    if (gdi::brush_color(brush, &color))
        gdi::fill_surface_rect(*hdc, gdi::to_surface(*hdc, *rect), gdi::to_pixel(color));
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    COLORREF color = 0;
    if (!gdi::live_dc(hdc) || !rect) return 0;
    if (gdi::brush_color(brush, &color))
        gdi::frame_surface_rect(*hdc, gdi::to_surface(*hdc, *rect), 1, 1, gdi::to_pixel(color));
    return 1;
}

BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height) {
    COLORREF color = 0;
    HGDIOBJ rgn = gdi::live_object(region, gdi::ObjectKind::Region);
    if (!gdi::live_dc(hdc) || !rgn) return FALSE;
    if (gdi::brush_color(brush, &color))
        gdi::frame_surface_rect(*hdc, gdi::to_surface(*hdc, rgn->rect), width, height,
                                gdi::to_pixel(color));
    return TRUE;
}

BOOL SetPixel(HDC hdc, int x, int y, COLORREF color) {
    if (!gdi::live_dc(hdc)) return FALSE;
    gdi::put_surface_pixel(*hdc, x + hdc->origin.x, y + hdc->origin.y, gdi::to_pixel(color));
    return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    if (!gdi::live_dc(hdc)) return gdi::kInvalidColor;
    x += hdc->origin.x;
    y += hdc->origin.y;
    const RECT& c = hdc->clip;
    // Points outside the DC's clip read as invalid even where the surface has pixels. On a scaled
    // surface the top-left device pixel of the block is returned.
    if (x < c.left || x >= c.right || y < c.top || y >= c.bottom) return gdi::kInvalidColor;
    return gdi::to_colorref(hdc->surface->at(x * hdc->surface->scale, y * hdc->surface->scale));
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
    if (!gdi::live_dc(hdc) || !rect) return FALSE;
    // XOR with 0xFFFFFF inverts each colour channel, so inverting twice restores the original.
    gdi::xor_surface_rect(*hdc, gdi::to_surface(*hdc, *rect), 0xFFFFFF);
    return TRUE;
}

// Every other pixel of the frame inverted, so drawing it twice removes it.
BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
    if (!gdi::live_dc(hdc) || !rect) return FALSE;
    RECT r = gdi::to_surface(*hdc, *rect);
    if (gdi::rect_empty(r)) return TRUE;
    auto dot = [&](int x, int y) {
        // Parity comes from surface coordinates, so adjacent pixels of the frame alternate.
        if (((x + y) & 1) == 0) gdi::xor_surface_rect(*hdc, RECT{x, y, x + 1, y + 1}, 0xFFFFFF);
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        // A one-row rectangle has the same top and bottom row; drawing it twice would XOR each dot
        // back out.
        if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
    }
    // The side loops skip the top and bottom rows so the corners are not XORed a second time.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left) dot(r.right - 1, y);
    }
    return TRUE;
}

}  // namespace win
