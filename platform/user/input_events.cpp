// Backend events become messages: the mouse goes to the deepest enabled window under it (or to
// the capture), keys to the focus window, focus and size changes of native windows become
// activation and size messages, a closed native window a system close command, a terminate
// request a close of every window.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "user/user.h"
#include "user/window_store.h"

namespace win::user {

using backend::Event;
using backend::EventKind;

static HWND top_of_native(backend::NativeId id) {
    for (HWND top : state().top_levels)
        if (HWND__* w = find(top); w && w->native == id) return top;
    return nullptr;
}

static bool is_group_box(const HWND__* w) {
    return w->cls && (w->style & BS_TYPEMASK) == BS_GROUPBOX &&
           strcasecmp(w->cls->name.c_str(), "button") == 0;
}

// The deepest visible child under a client point; group boxes let clicks through.
static HWND child_at(HWND parent, POINT p) {
    HWND__* w = find(parent);
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        HWND__* c = find(*it);
        if (!c || !(c->style & WS_VISIBLE) || is_group_box(c) || !contains(c->rect, p)) continue;
        return child_at(*it, POINT{p.x - c->rect.left, p.y - c->rect.top});
    }
    return parent;
}

static bool enabled_chain(HWND hwnd) {
    for (HWND__* w = find(hwnd); w; w = find(w->parent))
        if (w->style & WS_DISABLED) return false;
    return true;
}

// The modifiers of an input message: the event's keys and the left button as last seen.
static uint8_t mods_of(const Event& e) {
    return uint8_t((e.shift ? kModShift : 0) | (e.control ? kModControl : 0) |
                   (e.alt ? kModAlt : 0) | (state().input.left_button_down ? kModLButton : 0));
}

// The keys a mouse message's wParam reports as held.
static WPARAM mouse_keys(const Event& e) {
    return (state().input.left_button_down ? MK_LBUTTON : 0) | (e.shift ? MK_SHIFT : 0) |
           (e.control ? MK_CONTROL : 0);
}

// Over the menu bar, with no window capturing the mouse, the bar gets the event; true then.
static bool route_to_menu_bar(HWND top, const Event& e, POINT screen) {
    HWND__* t = find(top);
    if (state().capture || e.y >= menu_bar_height(t)) return false;
    if (t->style & WS_DISABLED) return true;
    LPARAM screen_l = MAKELPARAM(WORD(screen.x), WORD(screen.y));
    if (e.kind == EventKind::MouseDown && e.button == 1)
        post(top, WM_NCLBUTTONDOWN_BAR, 0, screen_l, mods_of(e), true);
    else if (e.kind == EventKind::MouseMove)
        post(top, WM_NCMOUSEMOVE_BAR, 0, screen_l, mods_of(e), true);
    return true;
}

// The capture, or else the enabled window under the pointer; nullptr: the event goes nowhere.
static HWND mouse_target(HWND top, const Event& e) {
    if (HWND capture = state().capture) return capture;
    HWND__* t = find(top);
    if (t->style & WS_DISABLED) return nullptr;  // a modal window above it takes the input
    HWND target = child_at(top, POINT{e.x, e.y - menu_bar_height(t)});
    return enabled_chain(target) ? target : nullptr;  // a click on a disabled window goes nowhere
}

// The message of a mouse event for `target`; a press activates the window it falls in.
static UINT mouse_message(HWND top, HWND target, const Event& e) {
    if (e.kind == EventKind::MouseUp) return e.button == 3 ? WM_RBUTTONUP : WM_LBUTTONUP;
    if (e.kind != EventKind::MouseDown) return WM_MOUSEMOVE;
    bool dbl = e.clicks >= 2 && (find(target)->cls->wc.style & CS_DBLCLKS);
    UINT msg = e.button == 3 ? WM_RBUTTONDOWN : (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN);
    if (top != state().active && takes_activation(find(top)) && !menu_is_tracking())
        activate(top, WA_CLICKACTIVE);
    return msg;
}

static void route_mouse(HWND top, const Event& e) {
    State& s = state();
    HWND__* t = find(top);
    sync_origin(t);
    POINT screen{t->rect.left + e.x, t->rect.top + e.y};
    s.cursor_pos = screen;
    if (e.button == 1 && e.kind == EventKind::MouseDown) s.input.left_button_down = true;
    if (e.button == 1 && e.kind == EventKind::MouseUp) s.input.left_button_down = false;
    if (route_to_menu_bar(top, e, screen)) return;
    HWND target = mouse_target(top, e);
    if (!target) return;
    UINT msg = mouse_message(top, target, e);
    if (!find(target)) return;
    if (!s.capture && msg != WM_LBUTTONUP && msg != WM_RBUTTONUP)
        send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(1, WORD(msg)));
    POINT origin = client_origin_on_screen(target);
    post(target, msg, mouse_keys(e),
         MAKELPARAM(WORD(screen.x - origin.x), WORD(screen.y - origin.y)), mods_of(e), true);
}

// The wheel turns what lies under the pointer, whatever has the focus or the capture; a window
// that does not scroll hands it to its parent (DefWindowProc).
static void route_wheel(HWND top, const Event& e) {
    HWND__* t = find(top);
    sync_origin(t);
    if ((t->style & WS_DISABLED) || e.y < menu_bar_height(t)) return;
    HWND target = child_at(top, POINT{e.x, e.y - menu_bar_height(t)});
    if (!enabled_chain(target)) return;
    POINT screen{t->rect.left + e.x, t->rect.top + e.y};
    state().cursor_pos = screen;
    const int delta = std::clamp(e.wheel, -32767 / WHEEL_DELTA, 32767 / WHEEL_DELTA) * WHEEL_DELTA;
    post(target, WM_MOUSEWHEEL, MAKEWPARAM(WORD(mouse_keys(e)), WORD(int16_t(delta))),
         MAKELPARAM(WORD(screen.x), WORD(screen.y)), mods_of(e), true);
}

static HWND key_target() {
    State& s = state();
    HWND target = find(s.focus) ? s.focus : (find(s.active) ? s.active : nullptr);
    if (!target || (find(top_level_of(target))->style & WS_DISABLED)) return nullptr;
    return target;
}

// One UTF-8 character as Latin-1; 0 for anything beyond it.
static int latin1_of(const char* text) {
    auto b = reinterpret_cast<const unsigned char*>(text);
    if (b[0] < 0x80) return b[0];
    if ((b[0] & 0xE0) == 0xC0 && (b[1] & 0xC0) == 0x80) {
        int code = ((b[0] & 0x1F) << 6) | (b[1] & 0x3F);
        return code <= 0xFF ? code : 0;
    }
    return 0;
}

static int control_character(const Event& e) {
    switch (e.key) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    default: break;
    }
    bool letter = e.key >= 'A' && e.key <= 'Z', digit = e.key >= '0' && e.key <= '9';
    if (e.control && !e.alt && letter) return e.key - 'A' + 1;
    if (e.control) return 0;  // Ctrl+Alt+letter types nothing
    if (e.alt && (letter || digit)) return (letter && !e.shift) ? e.key + ('a' - 'A') : e.key;
    return 0;
}

static KeyContext context_of(const Event& e) { return {e.key, e.control, e.alt, e.altgr}; }

// The key's own letter (either case) or digit: what Alt+F sends as text too.
static bool is_own_character(int key, const char* text) {
    const int c = static_cast<unsigned char>(text[0]);
    if (key >= 'A' && key <= 'Z') return c == key || c == key + ('a' - 'A');
    if (key >= '0' && key <= '9') return c == key;
    return false;
}

// Text that came with Alt or Ctrl held is typing only when it came with AltGr (the right Alt,
// the mode switch, or Ctrl+Alt as some layouts give it) and is not the key's own character:
// the '@' of AltGr+Q is typed, while Alt+F works the menus and Ctrl+A stays a control key.
static bool is_typing(const KeyContext& k, const char* text) {
    if (!text[0]) return false;
    if (!k.alt && !k.control) return true;
    const bool altgr = k.altgr || (k.alt && k.control);
    return altgr && !is_own_character(k.key, text);
}

static void route_key_down(const Event& e, const char* text, HWND target) {
    State& s = state();
    if (e.key == VK_MENU) {
        s.alt_pending = true;
        if (target) post(target, WM_SYSKEYDOWN, VK_MENU, 1 | kAltDownFlag, mods_of(e), true);
        return;
    }
    s.alt_pending = false;
    if (!target) return;
    // A character typed with AltGr comes as a plain key, as the keyboard's own typing.
    const bool typing = is_typing(context_of(e), text);
    const int ch = typing ? latin1_of(text) : control_character(e);
    const bool alt = e.alt && !typing;
    bool sys = (alt && !e.control) || e.key == VK_F10;
    LPARAM l = 1 | (LPARAM(ch & 0xFF) << kKeyCharShift) | (alt ? kAltDownFlag : 0) |
               (e.repeat ? (LPARAM(1) << 30) : 0);
    post(target, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, WPARAM(e.key), l, mods_of(e), true);
}

static void route_key_up(const Event& e, HWND target) {
    State& s = state();
    LPARAM up = 1 | (LPARAM(1) << 30) | (LPARAM(1) << 31);
    if (e.key == VK_MENU) {
        if (target)
            post(target, WM_SYSKEYUP, VK_MENU, up | (s.alt_pending ? kAltTapFlag : 0), mods_of(e),
                 true);
        s.alt_pending = false;
        return;
    }
    // With AltGr (or Ctrl) held a key goes up as a plain key, as it went down when it typed.
    const bool sys = e.alt && !e.control && !e.altgr;
    if (target)
        post(target, sys ? WM_SYSKEYUP : WM_KEYUP, WPARAM(e.key), up | (e.alt ? kAltDownFlag : 0),
             mods_of(e), true);
}

static void route_key(const Event& e, const char* text) {
    KeyContext& last_key_down = state().input.last_key_down;
    if (e.kind == EventKind::KeyDown) last_key_down = context_of(e);
    if (e.kind == EventKind::KeyUp && (e.key == VK_MENU || e.key == VK_CONTROL)) last_key_down = {};
    if (e.kind == EventKind::KeyDown)
        route_key_down(e, text, key_target());
    else
        route_key_up(e, key_target());
}

static HWND modal_window_of(HWND top) {
    State& s = state();
    for (auto it = s.top_levels.rbegin(); it != s.top_levels.rend(); ++it) {
        HWND__* w = find(*it);
        if (w && w->owner == top && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) &&
            takes_activation(w))
            return *it;
    }
    return nullptr;
}

static void native_focus_gained(HWND top, bool by_click) {
    HWND__* t = find(top);
    if (!takes_activation(t)) return;
    if (t->style & WS_DISABLED) {  // the modal window it owns comes forward instead
        if (HWND modal = modal_window_of(top)) {
            state().backend->raise(find(modal)->native);
            activate(modal, WA_ACTIVE);
        }
        return;
    }
    activate(top, by_click ? WA_CLICKACTIVE : WA_ACTIVE);
}

// A terminate request (SIGTERM, Ctrl+C in the terminal, the session ending) ends the program
// as closing its windows would: each visible window that no other window owns is asked to
// close (owned ones go with their owner), and once none is left the message loop ends.
static void close_for_quit() {
    if (menu_is_tracking()) menu_cancel();
    std::vector<HWND> unowned;
    for (HWND t : state().top_levels)
        if (HWND__* w = find(t); w && !w->owner && !w->popup_menu && (w->style & WS_VISIBLE))
            unowned.push_back(t);
    for (HWND t : unowned)
        if (find(t)) send(t, WM_CLOSE, 0, 0);
    for (HWND t : state().top_levels)
        if (IsWindowVisible(t)) return;
    if (!state().quit_posted) PostQuitMessage(0);  // a quit code of the program's own stands
}

// A key went down. The text event after it is the character it typed, unless it is a modifier
// key: text after one of those is that of a key the display has no code for, such as a
// backslash typed with AltGr. Returns whether the text event was taken with the key.
static bool on_key_down(const Event& e, const Event* next) {
    const bool modifier = e.key == VK_SHIFT || e.key == VK_CONTROL || e.key == VK_MENU;
    const bool with_text = next && next->kind == EventKind::Text && !modifier;
    route_key(e, with_text ? next->text : "");
    return with_text;
}

// Text that came on its own: typed by the last key that went down, or by none the display names.
static void on_text(const Event& e) {
    State& s = state();
    // A key came with this text, so Alt going up is no tap that selects the menu bar.
    s.alt_pending = false;
    const KeyContext& last_key_down = s.input.last_key_down;
    const bool held = last_key_down.alt || last_key_down.control;
    if (!is_typing(held ? last_key_down : context_of(e), e.text)) return;
    if (HWND target = key_target(); target && latin1_of(e.text))
        post(target, WM_CHAR, WPARAM(latin1_of(e.text)),
             1 | (LPARAM(latin1_of(e.text)) << kKeyCharShift), s.mods, true);
}

static void on_close_request(HWND top) {
    if (find(top)->popup_menu)
        menu_cancel();
    else if (IsWindowEnabled(top))
        post(top, WM_SYSCOMMAND, SC_CLOSE, 0, 0, false);
}

// Focus that moves on to another of our windows is followed when it arrives there.
static void on_focus_lost(HWND top, const Event* next) {
    if (menu_is_tracking() || state().active != top) return;
    if (next && next->kind == EventKind::FocusGained && top_of_native(next->window)) return;
    deactivate_all();
}

static void on_resized(HWND top, const Event& e) {
    HWND__* w = find(top);
    if (!w || (e.x == w->rect.right - w->rect.left && e.y == w->rect.bottom - w->rect.top)) return;
    RECT frame{w->rect.left, w->rect.top, w->rect.left + e.x, w->rect.top + e.y};
    follow_native_frame(top, frame, (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED);
    if (find(top)) present_all(top);
}

// An event about one of our native windows; `next` is the event after it, if any.
static void handle_window_event(HWND top, const Event& e, const Event* next) {
    switch (e.kind) {
    case EventKind::MouseMove:
    case EventKind::MouseDown:
    case EventKind::MouseUp: route_mouse(top, e); break;
    case EventKind::MouseWheel: route_wheel(top, e); break;
    case EventKind::CloseRequest: on_close_request(top); break;
    case EventKind::Exposed: present_all(top); break;
    case EventKind::FocusGained:
        native_focus_gained(top,
                            next && next->kind == EventKind::MouseDown && next->window == e.window);
        break;
    case EventKind::FocusLost: on_focus_lost(top, next); break;
    case EventKind::Minimized:
    case EventKind::Restored: set_minimized(top, e.kind == EventKind::Minimized, false); break;
    case EventKind::Resized: on_resized(top, e); break;
    case EventKind::DropFile: drop_file(top, e.path); break;
    default: break;
    }
}

static void handle_event(const std::vector<Event>& events, size_t* i) {
    const Event& e = events[*i];
    const Event* next = *i + 1 < events.size() ? &events[*i + 1] : nullptr;
    switch (e.kind) {
    case EventKind::KeyDown:
        if (on_key_down(e, next)) ++*i;
        break;
    case EventKind::KeyUp: route_key(e, ""); break;
    case EventKind::Text: on_text(e); break;
    case EventKind::Quit: state().input.quit_requested = true; break;
    default:
        if (HWND top = top_of_native(e.window)) handle_window_event(top, e, next);
        break;
    }
}

void take_backend_events(int timeout_ms) {
    State& s = state();
    if (!s.backend || s.input.taking_events) return;
    std::vector<Event> events;
    Event e;
    if (!s.backend->next_event(&e, timeout_ms)) return;
    events.push_back(e);
    while (s.backend->next_event(&e, 0)) events.push_back(e);
    s.input.taking_events = true;
    for (size_t i = 0; i < events.size(); ++i) handle_event(events, &i);
    s.input.taking_events = false;
    if (s.input.quit_requested) {
        s.input.quit_requested = false;
        close_for_quit();
    }
}

}  // namespace win::user
