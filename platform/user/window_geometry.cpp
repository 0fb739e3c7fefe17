// Where windows are: rectangles, coordinate mapping, showing, minimising, moving and sizing.
#include <algorithm>

#include "user/user.h"
#include "user/window_store.h"

namespace win {
namespace user {

// [SECTION] Rectangle helpers
RECT intersect(const RECT& a, const RECT& b) {
    // When the rectangles do not overlap, the result collapses to zero width or height instead of
    // going negative. {0,0,10,10} with {20,0,30,10} gives {20,0,20,10}, which is_empty reports as
    // empty.
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}
bool is_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
bool contains(const RECT& r, POINT p) {
    // Right and bottom are exclusive: (10,5) is not in {0,0,10,10}, but (9,5) is.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
RECT offset(RECT r, int dx, int dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// [SECTION] Client areas
int menu_bar_height(const HWND__* w) { return (w && !w->parent && w->menu) ? kMenuBarHeight : 0; }

SIZE client_size(const HWND__* w) {
    if (!w) return SIZE{};
    int width = w->rect.right - w->rect.left;
    // The client height is the outer height minus the menu bar, clamped at 0, so a window shorter
    // than the bar has an empty client area.
    int height = w->rect.bottom - w->rect.top - menu_bar_height(w);
    return SIZE{std::max(width, 0), std::max(height, 0)};
}

// Gives the client area's position in the top-level window's surface. A top-level window starts
// just below its menu bar, and each child adds its own rect offset within its parent's client
// area, recursively. A child at (10,20) of a window with a menu is at (10, kMenuBarHeight + 20).
POINT client_origin_in_surface(HWND hwnd) {
    HWND__* w = find(hwnd);
    if (!w) return POINT{};
    if (!w->parent) return POINT{0, menu_bar_height(w)};
    POINT p = client_origin_in_surface(w->parent);
    return POINT{p.x + w->rect.left, p.y + w->rect.top};
}

RECT visible_client_in_surface(HWND hwnd) {
    HWND__* w = find(hwnd);
    if (!w) return RECT{};
    POINT origin = client_origin_in_surface(hwnd);
    SIZE size = client_size(w);
    RECT r{origin.x, origin.y, origin.x + size.cx, origin.y + size.cy};
    // Each level is clipped to its parent's visible client area, so the part of a child outside
    // any ancestor is cut away.
    return w->parent ? intersect(r, visible_client_in_surface(w->parent)) : r;
}

void sync_origin(HWND__* top) {
    // Hidden, minimised or native-less windows keep their stored rect, since the backend position
    // is not consulted for them.
    if (!top || top->parent || !top->native || !(top->style & WS_VISIBLE) || top->minimized) return;
    POINT at = state().backend->window_origin(top->native);  // the user may have moved it
    // Only the position is taken from the backend; the stored width and height are kept.
    top->rect = offset(top->rect, at.x - top->rect.left, at.y - top->rect.top);
}

POINT client_origin_on_screen(HWND hwnd) {
    HWND__* w = find(hwnd);
    // The desktop and unknown windows have their client origin at (0,0) on the screen.
    if (!w || hwnd == state().desktop) return POINT{};
    HWND top = top_level_of(hwnd);
    HWND__* t = find(top);
    sync_origin(t);
    POINT in_surface = client_origin_in_surface(hwnd);
    return POINT{t->rect.left + in_surface.x, t->rect.top + in_surface.y};
}

void set_minimized(HWND hwnd, bool minimized, bool tell_backend) {
    HWND__* w = find(hwnd);
    // Nothing happens when the state already matches, so WM_SIZE is not sent twice. With
    // tell_backend false, only the layer's state and messages change.
    if (!w || w->minimized == minimized) return;
    w->minimized = minimized;
    if (minimized) {
        w->style |= WS_MINIMIZE;
        if (tell_backend) state().backend->minimize(w->native);
        // A minimised window reports a client size of 0 by 0 and is not repainted.
        send(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        return;
    }
    w->style &= ~WS_MINIMIZE;
    if (tell_backend) state().backend->restore(w->native);
    SIZE c = client_size(w);
    // On restore, the client size is reported, and the client area and menu bar are redrawn and
    // presented.
    send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(c.cx), WORD(c.cy)));
    invalidate_client(hwnd, nullptr, true);
    draw_menu_bar(hwnd);
    present_all(hwnd);
}

void follow_native_frame(HWND hwnd, RECT frame, WPARAM size_type, bool state_changed) {
    HWND__* w = find(hwnd);
    if (!w || w->parent) return;
    // The native frame's size is clamped to 1..kMaxWindowSide, so the surface is never resized to
    // zero.
    int width = std::clamp(int(frame.right - frame.left), 1, kMaxWindowSide);
    int height = std::clamp(int(frame.bottom - frame.top), 1, kMaxWindowSide);
    RECT old = w->rect;
    bool moved = frame.left != old.left || frame.top != old.top;
    bool sized = width != old.right - old.left || height != old.bottom - old.top;
    w->rect = RECT{frame.left, frame.top, frame.left + width, frame.top + height};
    if (sized) {
        // The surface is refilled with the window colour at the current scale. The whole client
        // area and the menu bar must then be drawn again.
        w->surface->resize(width, height, gdi::to_pixel(GetSysColor(COLOR_WINDOW)), state().scale);
        invalidate_client(hwnd, nullptr, true);
        draw_menu_bar(hwnd);
    }
    if (moved) {
        POINT origin = client_origin_on_screen(hwnd);
        // WM_MOVE carries the client area's screen position, not the outer frame's, as two 16-bit
        // words.
        send(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(origin.x), WORD(origin.y)));
    }
    // WM_SIZE also goes out when only the size state changed, such as a maximise that keeps the
    // size. The window is looked up again because the WM_MOVE handler may have destroyed it.
    if ((sized || state_changed) && (w = find(hwnd))) {
        SIZE c = client_size(w);
        send(hwnd, WM_SIZE, size_type, MAKELPARAM(WORD(c.cx), WORD(c.cy)));
    }
}

}  // namespace user

using namespace user;

// A top-level window fills the usable display area; from an icon it comes back maximised.
static void maximize(HWND hwnd) {
    HWND__* w = find(hwnd);
    // normal_rect is saved only when the window is not yet maximised, so maximising twice still
    // restores the first place.
    if (!(w->style & WS_MAXIMIZE)) {
        sync_origin(w);
        w->normal_rect = w->rect;
    }
    RECT frame = w->rect;
    w->minimized = false;
    w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
    // The frame starts as the current rect; the backend replaces it with the maximised frame,
    // which follow_native_frame then applies.
    state().backend->maximize(w->native, &frame);
    follow_native_frame(hwnd, frame, SIZE_MAXIMIZED, true);
    if (find(hwnd)) present_all(hwnd);
}

// A maximised window goes back to the place and size it had before.
static void restore_from_maximized(HWND hwnd) {
    HWND__* w = find(hwnd);
    const RECT r = w->normal_rect;
    w->style &= ~WS_MAXIMIZE;
    state().backend->restore(w->native);
    // The saved size is kept at least 1 by 1 for the backend, even if normal_rect was empty.
    state().backend->move_resize(w->native, r.left, r.top, std::max(int(r.right - r.left), 1),
                                 std::max(int(r.bottom - r.top), 1));
    follow_native_frame(hwnd, r, SIZE_RESTORED, true);
    if (find(hwnd)) present_all(hwnd);
}

// [SECTION] Showing
static void show_child(HWND hwnd, bool show) {
    HWND__* w = find(hwnd);
    w->style = show ? (w->style | WS_VISIBLE) : (w->style & ~WS_VISIBLE);
    send(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
    // When the window is still there after WM_SHOWWINDOW, showing it repaints its own client area,
    // and hiding it repaints the part of the parent it covered.
    if (!(w = find(hwnd))) return;
    if (show)
        invalidate_client(hwnd, nullptr, true);
    else
        invalidate_client(w->parent, &w->rect, true);
}

BOOL ShowWindow(HWND hwnd, int command) {
    HWND__* w = find(hwnd);
    if (!w) return FALSE;
    BOOL was_visible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    if (w->parent) {
        // For a child, every command but SW_HIDE means show; minimising and maximising do not
        // apply to children.
        bool show = command != SW_HIDE;
        if (show != bool(was_visible)) show_child(hwnd, show);
        return was_visible;
    }
    State& s = state();
    if (command == SW_HIDE) {
        if (!was_visible) return FALSE;
        w->style &= ~WS_VISIBLE;
        send(hwnd, WM_SHOWWINDOW, 0, 0);
        if ((w = find(hwnd))) s.backend->show(w->native, false);
        // Hiding the active top-level window leaves no window active.
        if (s.active == hwnd) activate(nullptr, WA_ACTIVE);
        return TRUE;
    }
    if (!was_visible) {
        w->style |= WS_VISIBLE;
        send(hwnd, WM_SHOWWINDOW, 1, 0);
        if (!(w = find(hwnd))) return FALSE;
        s.backend->show(w->native, true);
        invalidate_client(hwnd, nullptr, true);
        draw_menu_bar(hwnd);
        present_all(hwnd);
    }
    bool minimize =
        command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE;
    if (minimize) {
        set_minimized(hwnd, true, true);
        // Only SW_MINIMIZE gives up the activation; SW_SHOWMINIMIZED and SW_SHOWMINNOACTIVE leave
        // it as it is.
        if (command == SW_MINIMIZE && s.active == hwnd) activate(nullptr, WA_ACTIVE);
        return was_visible;
    }
    if (command == SW_SHOWMAXIMIZED)
        maximize(hwnd);
    else if ((command == SW_RESTORE || command == SW_SHOWNORMAL) && w->minimized)
        set_minimized(hwnd, false, true);  // as it was: maximised or not
    else if ((command == SW_RESTORE || command == SW_SHOWNORMAL) && (w->style & WS_MAXIMIZE))
        restore_from_maximized(hwnd);
    bool activates = command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE ||
                     command == SW_SHOWMAXIMIZED;
    // SW_SHOWNA and SW_SHOWNOACTIVATE never activate. The other commands activate only an enabled
    // window that takes activation.
    if ((w = find(hwnd)) && activates && takes_activation(w) && IsWindowEnabled(hwnd))
        activate(hwnd, WA_ACTIVE);
    return was_visible;
}

BOOL IsWindowVisible(HWND hwnd) {
    HWND__* w = find(hwnd);
    // A window counts as visible only when it and every ancestor have WS_VISIBLE.
    for (; w; w = find(w->parent))
        if (!(w->style & WS_VISIBLE)) return FALSE;
    // An unknown or null window skips the loop, and this check makes it FALSE.
    return hwnd && find(hwnd) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    HWND__* w = find(hwnd);
    return (w && !w->parent && w->minimized) ? TRUE : FALSE;
}

BOOL BringWindowToTop(HWND hwnd) {
    // This works on the window's top-level window, so passing a child raises its top-level window.
    HWND top = top_level_of(hwnd);
    HWND__* w = find(top);
    if (!w) return FALSE;
    state().backend->raise(w->native);
    if (takes_activation(w) && IsWindowEnabled(top) && (w->style & WS_VISIBLE))
        activate(top, WA_ACTIVE);
    return TRUE;
}

// [SECTION] Moving and sizing
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    // A move without any change of stacking order or activation; repaint FALSE adds SWP_NOREDRAW.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// The `after` window is ignored; the stacking order changes only by raising the window to the top.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int width, int height, UINT flags) {
    HWND__* w = find(hwnd);
    if (!w) return FALSE;
    RECT old = w->rect;
    if (flags & SWP_NOMOVE) x = old.left, y = old.top;
    if (flags & SWP_NOSIZE) width = old.right - old.left, height = old.bottom - old.top;
    // Negative sizes clamp to 0, while surfaces and native windows are given at least 1.
    width = std::clamp(width, 0, kMaxWindowSide);
    height = std::clamp(height, 0, kMaxWindowSide);
    bool moved = x != old.left || y != old.top;
    bool sized = width != old.right - old.left || height != old.bottom - old.top;
    w->rect = RECT{x, y, x + width, y + height};
    // Any change of size drops the maximised state.
    if (sized) w->style &= ~WS_MAXIMIZE;
    bool redraw = !(flags & SWP_NOREDRAW);
    // A top-level window's surface and native window follow the new rect, whatever SWP_NOREDRAW
    // says.
    if (!w->parent) {
        if (sized)
            w->surface->resize(std::max(width, 1), std::max(height, 1),
                               gdi::to_pixel(GetSysColor(COLOR_WINDOW)), state().scale);
        if (moved || sized)
            state().backend->move_resize(w->native, x, y, std::max(width, 1), std::max(height, 1));
        if (sized) {
            invalidate_client(hwnd, nullptr, true);
            draw_menu_bar(hwnd);
        }
    } else if ((moved || sized) && redraw && effectively_visible(hwnd)) {
        invalidate_client(w->parent, &old, true);
        invalidate_client(hwnd, nullptr, true);
    }
    if (moved) {
        // A child's WM_MOVE gives its position in the parent's client area; a top-level window's
        // gives its client area's screen position.
        POINT origin = w->parent ? POINT{x, y} : client_origin_on_screen(hwnd);
        send(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(origin.x), WORD(origin.y)));
    }
    if (sized && (w = find(hwnd))) {
        SIZE c = client_size(w);
        send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(c.cx), WORD(c.cy)));
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    // Only a top-level window is raised, and only when SWP_NOZORDER is absent. It is activated too
    // unless SWP_NOACTIVATE is given.
    if ((w = find(hwnd)) && !w->parent && !(flags & SWP_NOZORDER)) {
        state().backend->raise(w->native);
        if (!(flags & SWP_NOACTIVATE) && (w->style & WS_VISIBLE) && takes_activation(w))
            activate(hwnd, WA_ACTIVE);
    }
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    HWND__* w = find(hwnd);
    if (!w || !rect) return FALSE;
    if (!w->parent) {
        // For a top-level window, the outer rect is first refreshed from the backend.
        sync_origin(w);
        *rect = w->rect;
        return TRUE;
    }
    // A child's rect is its size placed at its client origin on the screen, since children have no
    // frame of their own.
    POINT o = client_origin_on_screen(hwnd);
    *rect =
        RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    HWND__* w = find(hwnd);
    if (!w || !rect) return FALSE;
    SIZE s = client_size(w);
    *rect = RECT{0, 0, s.cx, s.cy};
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    // A null or unknown window stands for the screen, origin (0,0).
    POINT a = (from && find(from)) ? client_origin_on_screen(from) : POINT{};
    POINT b = (to && find(to)) ? client_origin_on_screen(to) : POINT{};
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) points[i].x += dx, points[i].y += dy;
    // The offset is packed with dx in the low word and dy in the high word. From a window whose
    // client area is at screen (100,50) to the screen, dx is 100 and dy is 50.
    return int(MAKELPARAM(WORD(dx), WORD(dy)));
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    if (!find(hwnd) || !point) return FALSE;
    MapWindowPoints(hwnd, nullptr, point, 1);
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    if (!find(hwnd) || !point) return FALSE;
    MapWindowPoints(nullptr, hwnd, point, 1);
    return TRUE;
}

}  // namespace win
