// Inside gdi/: what the handles point to, and the clipped pixel primitives every drawing call
// goes through. Not part of the layer's contract.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/surface.h"

namespace win::gdi {

struct Font;  // gdi/font_cache.h

enum class ObjectKind { Pen, Brush, Font, Region, Bitmap };

}  // namespace win::gdi

// A pen, brush, font, region or bitmap. Stock objects live for the whole run; the others are
// freed by DeleteObject, or later when the last DC that holds them lets go.
struct win::HGDIOBJ__ {
    gdi::ObjectKind kind = gdi::ObjectKind::Pen;
    bool stock = false;
    bool delete_pending = false;
    int holders = 0;  // DC states (current and saved) that have it selected

    int pen_style = PS_SOLID;  // PS_NULL pen / NULL_BRUSH draw nothing
    int pen_width = 1;
    COLORREF color = 0;  // pen and brush colour
    bool null_brush = false;
    RECT rect;  // region
    const gdi::Font* font = nullptr;
    gdi::Surface bitmap;  // bitmap pixels
};

namespace win::gdi {

// What SaveDC keeps and SelectObject changes.
struct DcState {
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ bitmap = nullptr;  // memory DCs only
    COLORREF text_color = RGB(0, 0, 0);
    COLORREF bk_color = RGB(255, 255, 255);
    int bk_mode = OPAQUE;
    POINT position;  // current position for LineTo (logical)
};

}  // namespace win::gdi

struct win::HDC__ {
    gdi::Surface* surface = nullptr;
    POINT origin;              // logical (0, 0) in surface coordinates
    RECT base_clip;            // the window's area (surface coordinates, right/bottom exclusive)
    RECT clip;                 // base_clip narrowed by a selected region
    RECT dirty;                // touched area, surface coordinates (empty: nothing yet)
    bool memory = false;       // CreateCompatibleDC: draws into the selected bitmap
    gdi::Surface placeholder;  // a memory DC's 1 x 1 surface before a bitmap is selected
    gdi::DcState state;
    std::vector<gdi::DcState> saved;
};

// A 32 x 32 icon, pixels 0xAARRGGBB. Shared icons (the built-in ones) are never freed.
struct win::HICON__ {
    std::vector<uint32_t> argb = std::vector<uint32_t>(size_t(gdi::kIconSize) * gdi::kIconSize);
};

namespace win::gdi {

// [SECTION] Handles (gdi/objects.cpp): nullptr for a handle that is not a live object
HGDIOBJ new_object(ObjectKind kind);
void free_object(HGDIOBJ object);
HGDIOBJ live_object(HGDIOBJ object);
HGDIOBJ live_object(HGDIOBJ object, ObjectKind kind);
size_t live_object_count();  // objects made and not yet freed, stock objects not counted
HDC live_dc(HDC hdc);
void hold(HGDIOBJ object);     // a DC state selects it
void release(HGDIOBJ object);  // a DC state drops it; frees it when its deletion waits
HGDIOBJ stock_object(int index);
// A memory DC draws into its selected bitmap (or its placeholder): surface and clip follow it.
void attach_memory_surface(HDC__& dc);
// A brush handle or a system colour index + 1 (as window classes give it); false: draw nothing.
bool brush_color(HBRUSH brush, COLORREF* color);

// [SECTION] Rectangles
bool rect_empty(const RECT& r);
RECT rect_intersect(const RECT& a, const RECT& b);
RECT rect_union(const RECT& a, const RECT& b);  // an empty side is ignored
RECT to_surface(const HDC__& dc, const RECT& logical);

// [SECTION] Pixels (gdi/raster.cpp), surface coordinates, clipped to the DC and marked dirty
void fill_surface_rect(HDC__& dc, RECT area, uint32_t pixel);
void xor_surface_rect(HDC__& dc, RECT area, uint32_t mask);
void put_surface_pixel(HDC__& dc, int x, int y, uint32_t pixel);
void mark_dirty(HDC__& dc, RECT area);
// A device pixel of the surface (a scaled surface's text is drawn at its own resolution).
void put_device_pixel(HDC__& dc, int x, int y, uint32_t pixel);

}  // namespace win::gdi
