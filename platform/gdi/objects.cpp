// Pens, brushes, regions and the stock objects; selecting them into DCs and deleting them.
// Every handle is checked against the set of live objects, so a stale or foreign handle is
// refused instead of followed.
#include <array>
#include <unordered_set>

#include "gdi/font_cache.h"
#include "gdi/gdi_internal.h"
#include "user/user.h"

namespace win::gdi {
namespace {

std::unordered_set<HGDIOBJ>& live_objects() {
    static std::unordered_set<HGDIOBJ> objects;
    return objects;
}

constexpr int kStockCount = DEFAULT_GUI_FONT + 1;
constexpr int kLastSysColor = COLOR_BTNHIGHLIGHT;

std::array<HGDIOBJ__, kStockCount>& stock_table() {
    static std::array<HGDIOBJ__, kStockCount> table = [] {
        std::array<HGDIOBJ__, kStockCount> t{};
        auto brush = [&](int index, COLORREF color, bool null_brush = false) {
            t[index].kind = ObjectKind::Brush;
            t[index].color = color;
            t[index].null_brush = null_brush;
        };
        auto pen = [&](int index, COLORREF color, int style = PS_SOLID) {
            t[index].kind = ObjectKind::Pen;
            t[index].color = color;
            t[index].pen_style = style;
        };
        brush(WHITE_BRUSH, RGB(255, 255, 255));
        brush(LTGRAY_BRUSH, RGB(192, 192, 192));
        brush(GRAY_BRUSH, RGB(128, 128, 128));
        brush(DKGRAY_BRUSH, RGB(64, 64, 64));
        brush(BLACK_BRUSH, RGB(0, 0, 0));
        brush(NULL_BRUSH, 0, true);
        pen(WHITE_PEN, RGB(255, 255, 255));
        pen(BLACK_PEN, RGB(0, 0, 0));
        pen(NULL_PEN, 0, PS_NULL);
        for (int index : {SYSTEM_FONT, DEFAULT_GUI_FONT}) {
            t[index].kind = ObjectKind::Font;
            t[index].font = default_font();
        }
        // Unused slots stay out of the live set (stock flag off).
        for (int index : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH,
                          NULL_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN, SYSTEM_FONT,
                          DEFAULT_GUI_FONT})
            t[index].stock = true;
        return t;
    }();
    return table;
}

}  // namespace

HGDIOBJ new_object(ObjectKind kind) {
    HGDIOBJ object = new HGDIOBJ__;
    object->kind = kind;
    live_objects().insert(object);
    return object;
}

void free_object(HGDIOBJ object) {
    live_objects().erase(object);
    delete object;
}

HGDIOBJ stock_object(int index) {
    if (index < 0 || index >= kStockCount) return nullptr;
    HGDIOBJ object = &stock_table()[size_t(index)];
    return object->stock ? object : nullptr;
}

HGDIOBJ live_object(HGDIOBJ object) {
    if (!object) return nullptr;
    auto& table = stock_table();
    if (object >= &table[0] && object < &table[0] + kStockCount)
        return object->stock ? object : nullptr;
    return live_objects().count(object) ? object : nullptr;
}

HGDIOBJ live_object(HGDIOBJ object, ObjectKind kind) {
    object = live_object(object);
    return object && object->kind == kind ? object : nullptr;
}

void hold(HGDIOBJ object) {
    if (object) ++object->holders;
}

void release(HGDIOBJ object) {
    if (!object || object->stock) return;
    if (--object->holders <= 0 && object->delete_pending) free_object(object);
}

bool brush_color(HBRUSH brush, COLORREF* color) {
    // Window classes may give a system colour index + 1 where a brush is expected.
    auto index = reinterpret_cast<uintptr_t>(brush);
    if (index >= 1 && index <= uintptr_t(kLastSysColor) + 1) {
        *color = GetSysColor(int(index) - 1);
        return true;
    }
    HGDIOBJ object = live_object(brush, ObjectKind::Brush);
    if (!object || object->null_brush) return false;
    *color = object->color;
    return true;
}

}  // namespace win::gdi

namespace win {

using gdi::ObjectKind;

HPEN CreatePen(int style, int width, COLORREF color) {
    HGDIOBJ pen = gdi::new_object(ObjectKind::Pen);
    pen->pen_style = style;
    pen->pen_width = width < 1 ? 1 : width;
    pen->color = color & 0xFFFFFF;
    return pen;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    HGDIOBJ brush = gdi::new_object(ObjectKind::Brush);
    brush->color = color & 0xFFFFFF;
    return brush;
}

HFONT CreateFontIndirect(const LOGFONT* font) {
    if (!font) return nullptr;
    const gdi::Font* realized = gdi::realize_font(*font);
    if (!realized) return nullptr;
    HGDIOBJ object = gdi::new_object(ObjectKind::Font);
    object->font = realized;
    return object;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    HGDIOBJ region = gdi::new_object(ObjectKind::Region);
    region->rect = RECT{left < right ? left : right, top < bottom ? top : bottom,
                        left < right ? right : left, top < bottom ? bottom : top};
    return region;
}

HGDIOBJ GetStockObject(int index) { return gdi::stock_object(index); }

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    HDC dc = gdi::live_dc(hdc);
    object = gdi::live_object(object);
    if (!dc || !object) return nullptr;
    HGDIOBJ* slot = nullptr;
    switch (object->kind) {
    case ObjectKind::Pen: slot = &dc->state.pen; break;
    case ObjectKind::Brush: slot = &dc->state.brush; break;
    case ObjectKind::Font: slot = &dc->state.font; break;
    case ObjectKind::Bitmap:
        if (!dc->memory) return nullptr;
        slot = &dc->state.bitmap;
        break;
    case ObjectKind::Region: {
        // Selecting a region clips to it within the DC's own area (it is copied, not held).
        dc->clip = gdi::rect_intersect(dc->base_clip, gdi::to_surface(*dc, object->rect));
        return object;
    }
    }
    HGDIOBJ previous = *slot;
    gdi::hold(object);
    *slot = object;
    gdi::release(previous);
    if (object->kind == ObjectKind::Bitmap) gdi::attach_memory_surface(*dc);
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    object = gdi::live_object(object);
    if (!object) return FALSE;
    if (object->stock) return TRUE;
    if (object->holders > 0) {
        object->delete_pending = true;  // freed when the last DC lets go of it
        return TRUE;
    }
    gdi::free_object(object);
    return TRUE;
}

BOOL UnrealizeObject(HGDIOBJ object) { return gdi::live_object(object) ? TRUE : FALSE; }

}  // namespace win
