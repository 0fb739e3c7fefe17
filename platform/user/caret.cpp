// The caret: one per program, an inverted bar drawn straight into the owner's surface. It is taken
// away while any DC on that surface is open and put back afterwards, so drawing never smears it.
// It blinks on a display only, which keeps headless screenshots deterministic.
#include "user/user.h"
#include "user/window_store.h"

namespace win {
namespace user {

static HWND__* caret_top() {
    Caret& c = state().caret;
    return c.owner ? find(top_level_of(c.owner)) : nullptr;
}

static void invert(HWND__* top, RECT r) {
    gdi::Surface& s = *top->surface;
    r = intersect(r, s.logical_bounds());
    const RECT d = s.to_device(r);
    for (int y = d.top; y < d.bottom; ++y)
        for (int x = d.left; x < d.right; ++x)
            s.pixels[size_t(y) * size_t(s.width) + size_t(x)] ^= 0xFFFFFFu;
    present(top->handle, r);
}

static void erase_caret() {
    Caret& c = state().caret;
    HWND__* top = caret_top();
    if (!c.drawn || !top) return;
    invert(top, c.drawn_rect);
    c.drawn = false;
}

static void draw_caret() {
    Caret& c = state().caret;
    HWND__* top = caret_top();
    if (c.drawn || c.blinked_off || !top || c.hide_count > 0 || top->open_dcs > 0 ||
        !effectively_visible(c.owner))
        return;
    POINT origin = client_origin_in_surface(c.owner);
    RECT r{origin.x + c.pos.x, origin.y + c.pos.y, origin.x + c.pos.x + c.width,
           origin.y + c.pos.y + c.height};
    c.drawn_rect = intersect(r, visible_client_in_surface(c.owner));
    if (is_empty(c.drawn_rect)) return;
    invert(top, c.drawn_rect);
    c.drawn = true;
}

// A caret just moved or shown is on for a whole phase, so it stays in sight while typing.
static void restart_blink() {
    Caret& c = state().caret;
    c.blinked_off = false;
    c.blink_due = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCaretBlinkMs);
}

int caret_blink() {
    Caret& c = state().caret;
    if (state().headless || !c.owner || c.hide_count > 0) return -1;
    auto now = std::chrono::steady_clock::now();
    if (now >= c.blink_due) {
        c.blinked_off = !c.blinked_off;
        c.blinked_off ? erase_caret() : draw_caret();
        c.blink_due = now + std::chrono::milliseconds(kCaretBlinkMs);
    }
    return int(std::chrono::ceil<std::chrono::milliseconds>(c.blink_due - now).count());
}

void caret_before_drawing(HWND top) {
    HWND__* t = caret_top();
    if (t && t->handle == top && t->open_dcs == 0) erase_caret();
}

void caret_after_drawing(HWND top) {
    HWND__* t = caret_top();
    if (t && t->handle == top && t->open_dcs == 0) draw_caret();
}

void on_window_destroyed_caret(HWND hwnd) {
    Caret& c = state().caret;
    if (c.owner && is_descendant(hwnd, c.owner)) {
        erase_caret();
        c = Caret{};
    }
}

}  // namespace user

using namespace user;

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    if (!find(hwnd)) return FALSE;
    DestroyCaret();
    Caret& c = state().caret;
    c.owner = hwnd;
    c.width = width > 0 ? width : 1;
    c.height = height > 0 ? height : 16;
    c.hide_count = 1;
    return TRUE;
}

BOOL DestroyCaret() {
    erase_caret();
    state().caret = Caret{};
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    Caret& c = state().caret;
    if (!c.owner) return FALSE;
    erase_caret();
    c.pos = POINT{x, y};
    restart_blink();
    draw_caret();
    return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
    Caret& c = state().caret;
    if (!c.owner || (hwnd && hwnd != c.owner) || c.hide_count == 0) return FALSE;
    if (--c.hide_count == 0) {
        restart_blink();
        draw_caret();
    }
    return TRUE;
}

BOOL HideCaret(HWND hwnd) {
    Caret& c = state().caret;
    if (!c.owner || (hwnd && hwnd != c.owner)) return FALSE;
    erase_caret();
    ++c.hide_count;
    return TRUE;
}

}  // namespace win
