// Rectangle arithmetic and the clipped pixel primitives that all drawing goes through.
#include <algorithm>

#include "gdi/gdi_internal.h"

namespace win::gdi {

void Surface::resize(int w, int h, uint32_t fill) {
    width = std::max(0, w);
    height = std::max(0, h);
    pixels.assign(size_t(width) * size_t(height), fill);
}

bool rect_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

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

RECT to_surface(const HDC__& dc, const RECT& logical) {
    return RECT{logical.left + dc.origin.x, logical.top + dc.origin.y,
                logical.right + dc.origin.x, logical.bottom + dc.origin.y};
}

void mark_dirty(HDC__& dc, RECT area) { dc.dirty = rect_union(dc.dirty, area); }

void fill_surface_rect(HDC__& dc, RECT area, uint32_t pixel) {
    area = rect_intersect(area, dc.clip);
    if (rect_empty(area)) return;
    Surface& s = *dc.surface;
    for (int y = area.top; y < area.bottom; ++y)
        std::fill_n(s.pixels.begin() + ptrdiff_t(y) * s.width + area.left,
                    area.right - area.left, pixel);
    mark_dirty(dc, area);
}

void xor_surface_rect(HDC__& dc, RECT area, uint32_t mask) {
    area = rect_intersect(area, dc.clip);
    if (rect_empty(area)) return;
    Surface& s = *dc.surface;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            s.pixels[size_t(y) * size_t(s.width) + size_t(x)] ^= mask;
    mark_dirty(dc, area);
}

void put_surface_pixel(HDC__& dc, int x, int y, uint32_t pixel) {
    if (x < dc.clip.left || x >= dc.clip.right || y < dc.clip.top || y >= dc.clip.bottom) return;
    dc.surface->pixels[size_t(y) * size_t(dc.surface->width) + size_t(x)] = pixel;
    mark_dirty(dc, RECT{x, y, x + 1, y + 1});
}

}  // namespace win::gdi
