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

// Stock indices run from 0 up to DEFAULT_GUI_FONT, so the table has one slot per index in that
// range; stock_object refuses anything outside it. brush_color reads handle values from 1 to
// kLastSysColor + 1 as system colour indices plus one.
constexpr int kStockCount = DEFAULT_GUI_FONT + 1;
constexpr int kLastSysColor = COLOR_BTNHIGHLIGHT;

// Stock objects live in this static array, not on the heap, so they are never in live_objects;
// live_object recognises them by their address in the array. The lambda fills it once, on the
// first call.
std::array<HGDIOBJ__, kStockCount>& stock_table() {
    // Slots without a stock object keep the stock flag off and are refused as handles.
    static std::array<HGDIOBJ__, kStockCount> table = [] {
        std::array<HGDIOBJ__, kStockCount> t{};
        auto stock = [&](int index, ObjectKind kind, COLORREF color) -> HGDIOBJ__& {
            HGDIOBJ__& object = t[size_t(index)];
            object.kind = kind;
            object.color = color;
            object.stock = true;
            return object;
        };
        stock(WHITE_BRUSH, ObjectKind::Brush, RGB(255, 255, 255));
        stock(LTGRAY_BRUSH, ObjectKind::Brush, RGB(192, 192, 192));
        stock(GRAY_BRUSH, ObjectKind::Brush, RGB(128, 128, 128));
        stock(DKGRAY_BRUSH, ObjectKind::Brush, RGB(64, 64, 64));
        stock(BLACK_BRUSH, ObjectKind::Brush, RGB(0, 0, 0));
        // A null brush keeps colour 0; the flag alone makes brush_color report that nothing is
        // drawn.
        stock(NULL_BRUSH, ObjectKind::Brush, 0).null_brush = true;
        stock(WHITE_PEN, ObjectKind::Pen, RGB(255, 255, 255));
        stock(BLACK_PEN, ObjectKind::Pen, RGB(0, 0, 0));
        stock(NULL_PEN, ObjectKind::Pen, 0).pen_style = PS_NULL;
        // Both stock fonts point at the same realised default font.
        stock(SYSTEM_FONT, ObjectKind::Font, 0).font = default_font();
        stock(DEFAULT_GUI_FONT, ObjectKind::Font, 0).font = default_font();
        return t;
    }();
    return table;
}

}  // namespace

// A fresh object starts with no holders and is not stock; it counts as live until free_object.
HGDIOBJ new_object(ObjectKind kind) {
    HGDIOBJ object = new HGDIOBJ__;
    object->kind = kind;
    live_objects().insert(object);
    return object;
}

// The handle leaves the live set before it is deleted, so later checks on it fail instead of
// reading freed memory.
void free_object(HGDIOBJ object) {
    live_objects().erase(object);
    delete object;
}

// Slots in range with no stock object keep the stock flag off, so they give nullptr, as do
// out-of-range indices.
HGDIOBJ stock_object(int index) {
    if (index < 0 || index >= kStockCount) return nullptr;
    HGDIOBJ object = &stock_table()[size_t(index)];
    return object->stock ? object : nullptr;
}

HGDIOBJ live_object(HGDIOBJ object) {
    if (!object) return nullptr;
    auto& table = stock_table();
    // A pointer inside the stock array is judged by its stock flag alone and never looked up in
    // live_objects.
    if (object >= &table[0] && object < &table[0] + kStockCount)
        return object->stock ? object : nullptr;
    return live_objects().count(object) ? object : nullptr;
}

size_t live_object_count() { return live_objects().size(); }

HGDIOBJ live_object(HGDIOBJ object, ObjectKind kind) {
    object = live_object(object);
    return object && object->kind == kind ? object : nullptr;
}

// Stock objects are never freed, so their selections are not counted.
void hold(HGDIOBJ object) {
    if (object && !object->stock) ++object->holders;
}

void release(HGDIOBJ object) {
    if (!object || object->stock) return;
    // Dropping the last holder frees the object only if DeleteObject already asked for it;
    // otherwise it just stays live with no holders.
    if (--object->holders <= 0 && object->delete_pending) free_object(object);
}

bool brush_color(HBRUSH brush, COLORREF* color) {
    // Window classes may give a system colour index + 1 where a brush is expected.
    auto index = reinterpret_cast<uintptr_t>(brush);
    // A handle value such as COLOR_WINDOW + 1 is a system colour index plus one: value 6 reads
    // GetSysColor(5). Zero is outside this range, so a null brush falls through to live_object,
    // which refuses it, and the result is false.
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
    // Widths below 1, including 0 and negatives, become 1.
    pen->pen_width = width < 1 ? 1 : width;
    // The top byte of the COLORREF is dropped, as it is for brushes.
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
    // Corners may come in either order: (10, 5, 2, 8) is stored as {2, 5, 10, 8}.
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
        // A bitmap can only be selected into a memory DC; elsewhere the call fails and nothing
        // changes.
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
    // The new object is held before the old one is released. When the same object is selected
    // again while its deletion waits with one holder, the count goes 1 to 2 to 1 and it survives.
    // The other order would free it, then store a dangling handle.
    gdi::hold(object);
    *slot = object;
    gdi::release(previous);
    // The surface and clip are re-attached only after the slot holds the new bitmap, so they
    // follow it.
    if (object->kind == ObjectKind::Bitmap) gdi::attach_memory_surface(*dc);
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    object = gdi::live_object(object);
    if (!object) return FALSE;
    // Deleting a stock object reports success and does nothing.
    if (object->stock) return TRUE;
    if (object->holders > 0) {
        object->delete_pending = true;  // freed when the last DC lets go of it
        return TRUE;
    }
    gdi::free_object(object);
    return TRUE;
}

// Only checks that the handle is live; no object state changes.
BOOL UnrealizeObject(HGDIOBJ object) { return gdi::live_object(object) ? TRUE : FALSE; }

}  // namespace win
