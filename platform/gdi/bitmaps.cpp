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
// Between surfaces of different scales (a bitmap onto a window of a dense display) each device
// pixel takes the source pixel under it: bitmaps are enlarged by repeating their pixels.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    if (!gdi::live_dc(dest) || !gdi::live_dc(source) || rop != SRCCOPY) return FALSE;
    const gdi::Surface& from = *source->surface;
    RECT src = gdi::rect_intersect(gdi::to_surface(*source, RECT{sx, sy, sx + width, sy + height}),
                                   from.logical_bounds());
    // Where the source area lands in the destination surface.
    int shift_x = x + dest->origin.x - (sx + source->origin.x);
    int shift_y = y + dest->origin.y - (sy + source->origin.y);
    RECT to = gdi::rect_intersect(
        RECT{src.left + shift_x, src.top + shift_y, src.right + shift_x, src.bottom + shift_y},
        dest->clip);
    if (gdi::rect_empty(to)) return TRUE;
    gdi::Surface& into = *dest->surface;
    const RECT d = into.to_device(to);
    const int w = d.right - d.left, from_scale = from.scale, into_scale = into.scale;
    // Device pixel of the source under device coordinate `at` of the destination.
    auto source_of = [&](int at, int shift) {
        return (at - shift * into_scale) * from_scale / into_scale;
    };
    // Rows go through a buffer so that a copy within one surface may overlap.
    std::vector<uint32_t> rows(size_t(w) * size_t(d.bottom - d.top));
    for (int row = d.top; row < d.bottom; ++row)
        for (int col = d.left; col < d.right; ++col)
            rows[size_t(row - d.top) * size_t(w) + size_t(col - d.left)] =
                from.at(source_of(col, shift_x), source_of(row, shift_y));
    for (int row = d.top; row < d.bottom; ++row)
        std::copy_n(rows.begin() + ptrdiff_t(row - d.top) * w, w,
                    into.pixels.begin() + ptrdiff_t(row) * into.width + d.left);
    gdi::mark_dirty(*dest, to);
    return TRUE;
}

}  // namespace win
