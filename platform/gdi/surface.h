// The layer's framebuffers and how device contexts are made over them. Used by the window
// manager (user/) and the backends; programs use gdi.h only.
#pragma once

#include <cstdint>
#include <vector>

#include "win/types.h"

namespace win::gdi {

inline constexpr int kIconSize = 32;  // icons are 32 x 32 pixels

inline constexpr int kMaxScale = 4;  // device pixels per program pixel, each way

// A 32-bit framebuffer, pixels 0x00RRGGBB, rows top to bottom. A window's surface on a dense
// display has `scale` device pixels each way for every pixel the program draws: width, height
// and `at` count device pixels, the DCs over it take program (logical) coordinates.
struct Surface {
    int width = 0;
    int height = 0;
    int scale = 1;
    std::vector<uint32_t> pixels;

    // w x h logical pixels, each scale x scale device pixels.
    void resize(int w, int h, uint32_t fill = 0, int scale = 1);
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    RECT logical_bounds() const { return RECT{0, 0, width / scale, height / scale}; }
    RECT to_device(const RECT& r) const {
        return RECT{r.left * scale, r.top * scale, r.right * scale, r.bottom * scale};
    }
};

constexpr uint32_t to_pixel(COLORREF c) {
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | uint32_t(GetBValue(c));
}
constexpr COLORREF to_colorref(uint32_t p) {
    return RGB(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF));
}

// Creates a DC drawing into `surface`: logical (0, 0) is at `origin` in the surface, and nothing
// outside `clip` is touched. Surface coordinates here and below are logical: a pixel of the
// surface's program, scale x scale device pixels. The window manager makes one per GetDC /
// BeginPaint and frees it with ReleaseDC / EndPaint through destroy_dc.
HDC create_dc(Surface* surface, POINT origin, RECT clip);
void destroy_dc(HDC hdc);
// Narrows the clip of a DC (BeginPaint clips to the update area). Surface coordinates.
void intersect_dc_clip(HDC hdc, RECT clip);
// The part of the surface a DC touched since it was created, for the backend's present call.
RECT dc_dirty_rect(HDC hdc);

// The kIconSize x kIconSize pixels (0xAARRGGBB, row-major) of an icon, for the native window
// icon; nullptr for a handle that is not a live icon.
const uint32_t* icon_pixels(HICON icon);

}  // namespace win::gdi
