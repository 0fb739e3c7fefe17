// Bitmaps from the resource registry, and copying pixels between DCs (BitBlt).
#include <algorithm>
#include <vector>

#include "gdi/gdi_internal.h"
#include "user/resources.h"

namespace win {

HBITMAP LoadBitmap(HINSTANCE, const char* name) {
    const ImageResource* image = name ? FindBitmapResource(name) : nullptr;
    if (!image || image->width <= 0 || image->height <= 0 ||
        image->pixels.size() < size_t(image->width) * size_t(image->height))
        return nullptr;
    HBITMAP bitmap = gdi::new_object(gdi::ObjectKind::Bitmap);
    bitmap->bitmap.resize(image->width, image->height);
    for (size_t i = 0; i < bitmap->bitmap.pixels.size(); ++i)
        bitmap->bitmap.pixels[i] = image->pixels[i] & 0xFFFFFF;
    return bitmap;
}

BOOL GetBitmapSize(HBITMAP bitmap, SIZE* size) {
    HGDIOBJ object = gdi::live_object(bitmap, gdi::ObjectKind::Bitmap);
    if (!object || !size) return FALSE;
    *size = SIZE{object->bitmap.width, object->bitmap.height};
    return TRUE;
}

// Only SRCCOPY is offered. The copy is clipped to the source surface and the destination clip.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
            DWORD rop) {
    if (!gdi::live_dc(dest) || !gdi::live_dc(source) || rop != SRCCOPY) return FALSE;
    const gdi::Surface& from = *source->surface;
    RECT src = gdi::rect_intersect(
        gdi::to_surface(*source, RECT{sx, sy, sx + width, sy + height}),
        RECT{0, 0, from.width, from.height});
    // Where the source area lands in the destination surface.
    int shift_x = x + dest->origin.x - (sx + source->origin.x);
    int shift_y = y + dest->origin.y - (sy + source->origin.y);
    RECT to = gdi::rect_intersect(RECT{src.left + shift_x, src.top + shift_y,
                                       src.right + shift_x, src.bottom + shift_y},
                                  dest->clip);
    if (gdi::rect_empty(to)) return TRUE;
    int w = to.right - to.left;
    // Rows go through a buffer so that a copy within one surface may overlap.
    std::vector<uint32_t> rows(size_t(w) * size_t(to.bottom - to.top));
    for (int row = to.top; row < to.bottom; ++row)
        for (int col = to.left; col < to.right; ++col)
            rows[size_t(row - to.top) * size_t(w) + size_t(col - to.left)] =
                from.at(col - shift_x, row - shift_y);
    gdi::Surface& into = *dest->surface;
    for (int row = to.top; row < to.bottom; ++row)
        std::copy_n(rows.begin() + ptrdiff_t(row - to.top) * w, w,
                    into.pixels.begin() + ptrdiff_t(row) * into.width + to.left);
    gdi::mark_dirty(*dest, to);
    return TRUE;
}

}  // namespace win
