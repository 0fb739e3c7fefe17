// Activation of top-level windows, the keyboard focus, mouse capture, key state and cursors.
#include <cstring>

#include "user/user.h"
#include "user/window_store.h"

namespace win {
namespace user {

static bool can_be_active(HWND hwnd) {
    HWND__* w = find(hwnd);
    return takes_activation(w) && !w->destroying && (w->style & WS_VISIBLE) &&
           !(w->style & WS_DISABLED);
}

// The old active window hears WA_INACTIVE (and its focus is taken away) before the new one
// hears `how`; a window's own WA_ACTIVE handling (DefWindowProc) then places the focus.
void activate(HWND top, WPARAM how) {
    State& s = state();
    // Activating the window that is already active sends nothing; this also covers a null `top`
    // when nothing is active.
    if (top == s.active) return;
    // A window that does not take activation leaves the current activation untouched.
    if (top && !takes_activation(find(top))) return;
    HWND old = s.active;
    // While the old window hears WA_INACTIVE, its SetFocus calls must not activate it again.
    bool outer = !s.in_activation;
    s.in_activation = true;
    if (old && find(old)) {
        if (s.capture && is_descendant(old, s.capture)) {  // a press in progress is called off
            HWND captured = s.capture;
            send(captured, WM_CANCELMODE, 0, 0);
            // The capture is cleared only if the WM_CANCELMODE handler left it on the same window.
            if (s.capture == captured) s.capture = nullptr;
        }
        send(old, WM_ACTIVATE, MAKEWPARAM(WORD(WA_INACTIVE), WORD(IsIconic(old))),
             reinterpret_cast<LPARAM>(top));
        // The focus is cleared before WM_KILLFOCUS is sent, so the losing window's handler already
        // sees no focus.
        if (s.focus && is_descendant(old, s.focus)) {
            HWND lost = s.focus;
            s.focus = nullptr;
            send(lost, WM_KILLFOCUS, 0, 0);
        }
    }
    if (outer) s.in_activation = false;
    // The old window's handlers may have destroyed `top`; then nothing becomes active and no
    // WM_ACTIVATE is sent.
    s.active = find(top) ? top : nullptr;
    if (s.active)
        send(top, WM_ACTIVATE, MAKEWPARAM(WORD(how), WORD(IsIconic(top))),
             reinterpret_cast<LPARAM>(old));
}

void deactivate_all() {
    // An open menu is cancelled first, so that nothing stays active.
    menu_cancel();
    activate(nullptr, WA_INACTIVE);
}

void on_window_destroyed_focus(HWND hwnd) {
    State& s = state();
    // A capture anywhere in the destroyed window's subtree is dropped before activation moves on.
    if (s.capture && is_descendant(hwnd, s.capture)) s.capture = nullptr;
    if (s.active == hwnd) {
        HWND next = nullptr;
        HWND__* w = find(hwnd);
        // The owner is preferred; otherwise the search walks the top-level list from its end and
        // skips the dying window.
        if (w && can_be_active(w->owner)) {
            next = w->owner;
        } else {
            for (auto it = s.top_levels.rbegin(); it != s.top_levels.rend(); ++it)
                if (*it != hwnd && can_be_active(*it)) {
                    next = *it;
                    break;
                }
        }
        // The native window is raised before activation, so the window that hears WA_ACTIVE is
        // already in front.
        if (next) state().backend->raise(find(next)->native);
        activate(next, WA_ACTIVE);
    }
    // Whatever still points into the destroyed window after the hand-over is cleared.
    if (s.focus && is_descendant(hwnd, s.focus)) s.focus = nullptr;
    if (s.active && is_descendant(hwnd, s.active)) s.active = nullptr;
}

}  // namespace user

using namespace user;

HWND SetFocus(HWND hwnd) {
    State& s = state();
    // The return value is always the focus as it stood on entry, even when the focus ends up
    // elsewhere.
    HWND original = s.focus;
    if (hwnd) {
        HWND__* w = find(hwnd);
        // An unknown window returns null and leaves the focus alone.
        if (!w) return nullptr;
        HWND top = top_level_of(hwnd);
        HWND__* t = find(top);
        if (t->popup_menu) return original;
        // The window's top-level is activated first, unless an activation is already under way.
        if (top != s.active && !s.in_activation && takes_activation(t)) {
            if (t->style & WS_DISABLED) return original;  // a modal window is in front of it
            activate(top, WA_ACTIVE);
        }
        // Activation handlers may have destroyed `hwnd`.
        if (!find(hwnd)) return original;
    }
    HWND previous = s.focus;
    if (hwnd == previous) return original;
    // The focus is stored before the messages go out, so both handlers see the new focus.
    s.focus = hwnd;
    if (previous && find(previous)) send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // WM_SETFOCUS is sent only if the WM_KILLFOCUS handler did not move the focus away again.
    if (hwnd && s.focus == hwnd && find(hwnd))
        send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return original;
}

HWND GetFocus() { return state().focus; }

HWND SetActiveWindow(HWND hwnd) {
    HWND previous = state().active;
    HWND top = top_level_of(hwnd);
    // A null or unknown window activates nothing but still returns the active window.
    if (top) activate(top, WA_ACTIVE);
    return previous;
}

HWND GetActiveWindow() { return state().active; }

HWND SetCapture(HWND hwnd) {
    HWND previous = state().capture;
    // A window that cannot be found clears the capture.
    state().capture = find(hwnd) ? hwnd : nullptr;
    return previous;
}

BOOL ReleaseCapture() {
    state().capture = nullptr;
    return TRUE;
}

HWND GetCapture() { return state().capture; }

int16_t GetKeyState(int virtual_key) {
    if (virtual_key < 0 || virtual_key > 255) return 0;
    // Only the high "down" bit is reported; the toggle bit is never set.
    return state().key_down[virtual_key] ? int16_t(-32768) : int16_t(0);
}

BOOL MessageBeep(UINT) {
    // The count grows even when there is no backend to make the sound.
    ++state().beep_count;
    if (state().backend) state().backend->beep();
    return TRUE;
}

// [SECTION] Cursors: the three standard shapes, handles 1 to 3.
static constexpr struct {
    // A handle is the table index plus one, so a null handle never matches an entry; for example,
    // the second name gives handle 2 and IBeam.
    const char* name;
    backend::Cursor shape;
} kCursors[] = {{"#32512", backend::Cursor::Arrow},
                {"#32513", backend::Cursor::IBeam},
                {"#32514", backend::Cursor::Wait}};

HCURSOR LoadCursor(HINSTANCE, const char* name) {
    if (!name) return nullptr;
    for (size_t i = 0; i < std::size(kCursors); ++i)
        if (std::strcmp(name, kCursors[i].name) == 0) return reinterpret_cast<HCURSOR>(i + 1);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    State& s = state();
    HCURSOR previous = s.cursor;
    auto index = reinterpret_cast<uintptr_t>(cursor);
    // A null, unknown or unchanged handle changes nothing, and the current cursor is still
    // returned.
    if (cursor != previous && index >= 1 && index <= std::size(kCursors)) {
        s.cursor = cursor;
        if (s.backend) s.backend->set_cursor(kCursors[index - 1].shape);
    }
    return previous;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    *point = state().cursor_pos;
    return TRUE;
}

}  // namespace win
