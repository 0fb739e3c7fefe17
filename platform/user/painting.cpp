// Painting: invalid areas (one rectangle per window), WM_PAINT and WM_ERASEBKGND, device contexts
// over the top-level window's surface, and presenting what was drawn to the backend.
#include <algorithm>
#include <unordered_map>

#include "gdi/gdi.h"
#include "user/user.h"
#include "user/window_store.h"

namespace win {
namespace user {

// Keeps each window's invalid area as one rectangle plus an erase flag, hands out device contexts
// that draw into the top-level window's surface, and presents what was drawn to the backend when a
// DC closes. InvalidateRect and ValidateRect grow and shrink the rectangle. next_window_to_paint
// and paint_now find and paint invalid windows. BeginPaint takes the invalid area, clears it and
// opens a DC clipped to it. Every DC opened here is recorded in the shared open_dcs table, and
// EndPaint or ReleaseDC must close it so that the dirty area is presented and the top level's
// count of open DCs drops again.
static std::unordered_map<HDC, OpenDc>& open_dcs() { return state().open_dcs; }

// Bounding box of both rectangles: uniting {0,0,10,10} with {20,20,30,30} gives {0,0,30,30}, which
// also covers the gap between them.
static RECT unite(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

static RECT whole_client(const HWND__* w) {
    SIZE s = client_size(w);
    return RECT{0, 0, s.cx, s.cy};
}

void invalidate_client(HWND hwnd, const RECT* rect, bool erase) {
    HWND__* w = find(hwnd);
    if (!w || hwnd == state().desktop) return;
    // A null rect means the whole client area; any other rect is clipped to the client area, so it
    // can never widen the invalid area past it.
    RECT r = rect ? intersect(*rect, whole_client(w)) : whole_client(w);
    if (is_empty(r)) return;
    // The first invalidation takes r as it is; later ones widen to the bounding box, because each
    // window keeps only one rectangle.
    w->invalid_rect = w->invalid ? unite(w->invalid_rect, r) : r;
    w->invalid = true;
    // Erase is sticky: once asked for, it stays set until validation or BeginPaint clears it.
    w->erase = w->erase || erase;
    // Parents paint without excluding their children, so the children above repaint too.
    for (HWND child : w->children) {
        HWND__* c = find(child);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        // c->rect is in this window's client coordinates, so a parent area {10,10,50,50} over a
        // child at {30,30,100,100} becomes {0,0,20,20} in the child. Children are always asked to
        // erase, and the recursion reaches grandchildren.
        RECT part = intersect(r, c->rect);
        if (is_empty(part)) continue;
        part = offset(part, -c->rect.left, -c->rect.top);
        invalidate_client(child, &part, true);
    }
}

// Depth-first, a parent before its children; a hidden window or a minimized top level ends the
// search for its whole subtree.
static HWND first_invalid_in(HWND hwnd) {
    HWND__* w = find(hwnd);
    if (!w || !(w->style & WS_VISIBLE) || (!w->parent && w->minimized)) return nullptr;
    if (w->invalid) return hwnd;
    for (HWND child : w->children)
        if (HWND found = first_invalid_in(child)) return found;
    return nullptr;
}

HWND next_window_to_paint() {
    for (HWND top : state().top_levels)
        if (HWND found = first_invalid_in(top)) return found;
    return nullptr;
}

// Only a visible, non-minimized top level with a surface is presented, and only the part of area
// inside the surface's logical bounds.
void present(HWND top, RECT area) {
    HWND__* w = find(top);
    if (!w || w->parent || !w->surface || !(w->style & WS_VISIBLE) || w->minimized) return;
    area = intersect(area, w->surface->logical_bounds());
    if (!is_empty(area)) state().backend->present(w->native, *w->surface, area);
}

void present_all(HWND top) {
    if (HWND__* w = find(top); w && w->surface) present(top, w->surface->logical_bounds());
}

HDC open_surface_dc(HWND top, POINT origin, RECT clip) {
    HWND__* t = find(top);
    if (!t || !t->surface) return nullptr;
    caret_before_drawing(top);
    // Counts this DC against the top level; close_surface_dc decrements it and restores the caret.
    ++t->open_dcs;
    HDC hdc = gdi::create_dc(t->surface.get(), origin, clip);
    open_dcs()[hdc] = OpenDc{top, t->surface};
    return hdc;
}

// Moves the clip from client to surface coordinates by the client origin, then keeps only the
// visible part of the client.
static HDC open_dc(HWND hwnd, RECT clip_in_client) {
    POINT origin = client_origin_in_surface(hwnd);
    RECT clip =
        intersect(visible_client_in_surface(hwnd), offset(clip_in_client, origin.x, origin.y));
    return open_surface_dc(top_level_of(hwnd), origin, clip);
}

void close_surface_dc(HDC hdc) {
    auto it = open_dcs().find(hdc);
    // A handle not in the table, such as one already closed, is ignored.
    if (it == open_dcs().end()) return;
    OpenDc record = std::move(it->second);
    open_dcs().erase(it);
    // The dirty rectangle must be read before destroy_dc releases the DC.
    RECT dirty = gdi::dc_dirty_rect(hdc);
    gdi::destroy_dc(hdc);
    // Scratch DCs from GetDC have no top level, so nothing is presented for them.
    if (!record.top) return;
    present(record.top, dirty);
    if (HWND__* t = find(record.top)) {
        --t->open_dcs;
        caret_after_drawing(record.top);
    }
}

// Paints a window now if it has an invalid area; guards against procedures that never
// validate, which would otherwise be painted again and again.
void paint_now(HWND hwnd) {
    HWND__* w = find(hwnd);
    if (!w || !w->invalid) return;
    // A snapshot of the area, to tell afterwards whether the procedure validated anything.
    RECT before = w->invalid_rect;
    send(hwnd, WM_PAINT, 0, 0);
    // Looks the window up again because WM_PAINT may destroy it. An identical, still-invalid
    // rectangle means the procedure neither called BeginPaint nor validated, so the area is
    // dropped. A different rectangle stays invalid. std::equal compares left, top, right and
    // bottom as four consecutive values.
    if ((w = find(hwnd)) && w->invalid &&
        std::equal(&before.left, &before.left + 4, &w->invalid_rect.left))
        w->invalid = false, w->erase = false;
}

}  // namespace user

using namespace user;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        // A null window invalidates the whole client area of every top level, and through them
        // their visible children; rect is not used.
        for (HWND top : state().top_levels) invalidate_client(top, nullptr, erase != FALSE);
        return TRUE;
    }
    if (!find(hwnd)) return FALSE;
    invalidate_client(hwnd, rect, erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    HWND__* w = find(hwnd);
    if (!w) return FALSE;
    if (!w->invalid) return TRUE;
    if (!rect) {
        w->invalid = false;
        w->erase = false;
        return TRUE;
    }
    // One rectangle per window: take away what leaves a rectangle, keep the rest invalid.
    RECT& inv = w->invalid_rect;
    // With invalid {0,0,100,100}, validating {0,0,100,40} spans x and covers the top edge, so top
    // becomes 40 and {0,40,100,100} stays invalid. A rect in the middle, or one that spans neither
    // axis, leaves the area unchanged. A partial cut keeps the erase flag.
    RECT v = *rect;
    bool spans_x = v.left <= inv.left && v.right >= inv.right;
    bool spans_y = v.top <= inv.top && v.bottom >= inv.bottom;
    if (spans_x && spans_y) {
        w->invalid = false;
        w->erase = false;
    } else if (spans_x && v.top <= inv.top && v.bottom > inv.top) {
        inv.top = v.bottom;
    } else if (spans_x && v.bottom >= inv.bottom && v.top < inv.bottom) {
        inv.bottom = v.top;
    } else if (spans_y && v.left <= inv.left && v.right > inv.left) {
        inv.left = v.right;
    } else if (spans_y && v.right >= inv.right && v.left < inv.right) {
        inv.right = v.left;
    }
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    HWND__* w = find(hwnd);
    if (!w) return FALSE;
    if (effectively_visible(hwnd)) paint_now(hwnd);
    if (!(w = find(hwnd))) return TRUE;
    // A copy, because painting may create or destroy children while the loop runs.
    std::vector<HWND> children = w->children;
    for (HWND child : children) UpdateWindow(child);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    HWND__* w = find(hwnd);
    if (!w || !ps) return nullptr;
    // A window with nothing invalid gets an empty update rectangle and so a DC with an empty clip.
    RECT update = w->invalid ? w->invalid_rect : RECT{};
    bool erase = w->erase;
    // Cleared before WM_ERASEBKGND is sent, so anything invalidated while painting stays for the
    // next paint.
    w->invalid = false;
    w->erase = false;
    HDC hdc = open_dc(hwnd, update);
    ps->hdc = hdc;
    ps->rcPaint = update;
    ps->fErase = FALSE;
    if (hdc && erase)
        ps->fErase = send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
    // The window handle is not used; the DC alone identifies what to close.
    if (ps && ps->hdc) close_surface_dc(ps->hdc);
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    if (!hwnd || hwnd == state().desktop || !find(hwnd)) {
        // A DC for measuring: draws into a scratch surface nobody sees.
        std::shared_ptr<gdi::Surface>& scratch = state().scratch_surface;
        // Created once, 1 by 1 and white, and kept in the state for later calls.
        if (!scratch) {
            scratch = std::make_shared<gdi::Surface>();
            scratch->resize(1, 1, 0xFFFFFF);
        }
        // An unknown non-null window gets no DC, although the scratch surface may already have
        // been made.
        if (hwnd && !find(hwnd)) return nullptr;
        HDC hdc = gdi::create_dc(scratch.get(), POINT{0, 0}, RECT{0, 0, 1, 1});
        open_dcs()[hdc] = OpenDc{nullptr, scratch};
        return hdc;
    }
    HWND__* w = find(hwnd);
    return open_dc(hwnd, whole_client(w));
}

int ReleaseDC(HWND, HDC hdc) {
    // Returns 0 for a handle not opened here or already released.
    if (!hdc || !open_dcs().count(hdc)) return 0;
    close_surface_dc(hdc);
    return 1;
}

}  // namespace win
