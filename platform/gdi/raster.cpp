// Rectangle arithmetic and the clipped pixel primitives that all drawing goes through.
#include <algorithm>

#include "gdi/gdi_internal.h"

namespace win::gdi {

// Negative sizes become 0 and the scale is clamped to 1..kMaxScale. Width and height are stored in
// device pixels: w=100, h=50, scale 2 gives 200 x 100, so 20000 pixels, each set to fill.
void Surface::resize(int w, int h, uint32_t fill, int new_scale) {
    scale = std::clamp(new_scale, 1, kMaxScale);
    width = std::max(0, w) * scale;
    height = std::max(0, h) * scale;
    pixels.assign(size_t(width) * size_t(height), fill);
}

bool rect_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// A result with no area comes back as an all-zero RECT, so callers only need rect_empty.
RECT rect_intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return rect_empty(r) ? RECT{} : r;
}

RECT rect_union(const RECT& a, const RECT& b) {
    if (rect_empty(a)) return b;
    if (rect_empty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Applies the DC origin only; device scaling happens later through Surface::to_device.
RECT to_surface(const HDC__& dc, const RECT& logical) {
    return RECT{logical.left + dc.origin.x, logical.top + dc.origin.y, logical.right + dc.origin.x,
                logical.bottom + dc.origin.y};
}

// dirty is in logical surface coordinates; rect_union ignores an empty side, so an empty area
// leaves it unchanged.
void mark_dirty(HDC__& dc, RECT area) { dc.dirty = rect_union(dc.dirty, area); }

// Clipped in logical coordinates, then scaled: with scale 2 the area {1,1,3,2} fills device rows 2
// and 3, columns 2 to 5, one fill_n per row.
void fill_surface_rect(HDC__& dc, RECT area, uint32_t pixel) {
    area = rect_intersect(area, dc.clip);
    if (rect_empty(area)) return;
    Surface& s = *dc.surface;
    const RECT d = s.to_device(area);
    for (int y = d.top; y < d.bottom; ++y)
        std::fill_n(s.pixels.begin() + ptrdiff_t(y) * s.width + d.left, d.right - d.left, pixel);
    mark_dirty(dc, area);
}

void xor_surface_rect(HDC__& dc, RECT area, uint32_t mask) {
    area = rect_intersect(area, dc.clip);
    if (rect_empty(area)) return;
    Surface& s = *dc.surface;
    const RECT d = s.to_device(area);
    for (int y = d.top; y < d.bottom; ++y)
        for (int x = d.left; x < d.right; ++x)
            s.pixels[size_t(y) * size_t(s.width) + size_t(x)] ^= mask;
    mark_dirty(dc, area);
}

void put_surface_pixel(HDC__& dc, int x, int y, uint32_t pixel) {
    fill_surface_rect(dc, RECT{x, y, x + 1, y + 1}, pixel);
}

// x and y are device pixels, so the clip is scaled for the test. The dirty mark is the logical
// pixel that contains the point: at scale 2, device (5, 3) marks logical {2,1,3,2}.
void put_device_pixel(HDC__& dc, int x, int y, uint32_t pixel) {
    Surface& s = *dc.surface;
    const RECT clip = s.to_device(dc.clip);
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
    s.pixels[size_t(y) * size_t(s.width) + size_t(x)] = pixel;
    mark_dirty(dc, RECT{x / s.scale, y / s.scale, x / s.scale + 1, y / s.scale + 1});
}

}  // namespace win::gdi
