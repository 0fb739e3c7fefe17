// A small surface with a DC over it, for the drawing tests.
#pragma once

#include "gdi/gdi.h"
#include "gdi/surface.h"

namespace win::gdi_test {

struct Canvas {
    gdi::Surface surface;
    HDC dc = nullptr;
    // The DC's logical (0, 0) lies at `origin`; it draws inside `clip` only.
    Canvas(int w, int h, uint32_t fill = 0xFFFFFF, POINT origin = {},
           RECT clip = {0, 0, 1 << 20, 1 << 20}) {
        surface.resize(w, h, fill);
        dc = gdi::create_dc(&surface, origin, clip);
    }
    ~Canvas() { gdi::destroy_dc(dc); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    uint32_t at(int x, int y) const { return surface.at(x, y); }
    int count(uint32_t pixel) const {
        return count(RECT{0, 0, surface.width, surface.height}, pixel);
    }
    int count(RECT r, uint32_t pixel) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += surface.at(x, y) == pixel;
        return n;
    }
};

}  // namespace win::gdi_test
