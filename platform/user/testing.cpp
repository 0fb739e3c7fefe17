// Driving the layer from tests: synthetic input through the headless backend, pumping, pixels.
#include <cctype>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <malloc.h>

#include "gdi/gdi_internal.h"
#include "user/testing.h"
#include "user/user.h"
#include "user/window_store.h"

namespace win::testing {

using backend::Event;
using backend::EventKind;
using namespace user;

// Sizes are in logical pixels and the headless display is sized in device pixels: 640 by 480 at
// scale 2 makes 1280 by 960. A call after the layer has started does nothing.
void StartHeadless(int screen_width, int screen_height, int scale) {
    if (state().started) return;
    backend::headless::set_screen_size(screen_width * scale, screen_height * scale);
    if (!InitPlatform("headless", scale))
        std::fprintf(stderr, "the headless backend did not start\n");
}

static backend::NativeId native_of(HWND hwnd) {
    HWND__* top = find(top_level_of(hwnd));
    // 0 when the window has no top level.
    return top ? top->native : 0;
}

static void push_mouse(HWND hwnd, int x, int y, EventKind kind, int clicks, int wheel = 0) {
    HWND__* top = find(top_level_of(hwnd));
    if (!top) return;
    POINT origin = client_origin_in_surface(hwnd);
    Event e;
    e.kind = kind;
    e.window = top->native;
    // Client coordinates go to surface coordinates, then to device pixels. With client origin
    // (4,20), point (10,5) and scale 2, the event carries (28,50). Every event reports button 1.
    e.x = (origin.x + x) * state().scale;  // the display reports device pixels
    e.y = (origin.y + y) * state().scale;
    e.button = 1;
    e.clicks = clicks;
    e.wheel = wheel;
    backend::headless::push_event(e);
}

static void pump() {
    // Pumps only while pump_test_input is set; TypeAhead clears it.
    if (state().pump_test_input) PumpPendingMessages();
}

// Runs input with pumping off, so its events only queue up and are handled together by a later
// pump. The previous setting is restored, so calls may nest.
void TypeAhead(const std::function<void()>& input) {
    bool& pumping = state().pump_test_input;
    const bool was = pumping;
    pumping = false;
    input();
    pumping = was;
}

void MouseDown(HWND hwnd, int x, int y) {
    // The pointer moves to the point before the press.
    push_mouse(hwnd, x, y, EventKind::MouseMove, 1);
    push_mouse(hwnd, x, y, EventKind::MouseDown, 1);
    pump();
}

void MouseUp(HWND hwnd, int x, int y) {
    push_mouse(hwnd, x, y, EventKind::MouseUp, 1);
    pump();
}

void Click(HWND hwnd, int x, int y) {
    push_mouse(hwnd, x, y, EventKind::MouseMove, 1);
    push_mouse(hwnd, x, y, EventKind::MouseDown, 1);
    push_mouse(hwnd, x, y, EventKind::MouseUp, 1);
    pump();
}

void DoubleClick(HWND hwnd, int x, int y) {
    push_mouse(hwnd, x, y, EventKind::MouseMove, 1);
    push_mouse(hwnd, x, y, EventKind::MouseDown, 1);
    push_mouse(hwnd, x, y, EventKind::MouseUp, 1);
    // The second press and release carry clicks 2.
    push_mouse(hwnd, x, y, EventKind::MouseDown, 2);
    push_mouse(hwnd, x, y, EventKind::MouseUp, 2);
    pump();
}

void Wheel(HWND hwnd, int x, int y, int notches) {
    // The notch count travels in the wheel field.
    push_mouse(hwnd, x, y, EventKind::MouseWheel, 1, notches);
    pump();
}

static Event key_event(EventKind kind, int key, bool shift, bool control, bool alt) {
    Event e;
    e.kind = kind;
    // Key events go to the top level of the active window.
    e.window = native_of(state().active);
    e.key = key;
    e.shift = shift, e.control = control, e.alt = alt;
    return e;
}

// The character a key types without Ctrl or Alt, as the keyboard would send it.
static char typed_character(int key, bool shift) {
    // Shift keeps the upper-case letter, otherwise the lower-case one. Digits and space type
    // themselves, and any other key types nothing, so a return key press sends no text event.
    if (key >= 'A' && key <= 'Z') return char(shift ? key : std::tolower(key));
    if ((key >= '0' && key <= '9') || key == VK_SPACE) return char(key);
    return 0;
}

static void push_key(int key, char typed, bool shift, bool control, bool alt) {
    backend::headless::push_event(key_event(EventKind::KeyDown, key, shift, control, alt));
    // Text is sent only for a character typed without Ctrl or Alt.
    if (typed && !control && !alt) {
        Event text = key_event(EventKind::Text, 0, shift, control, alt);
        text.text[0] = typed;
        backend::headless::push_event(text);
    }
    // Shift and Ctrl go up with the key, so no later input finds them held.
    bool alt_after = alt && key != VK_MENU;
    backend::headless::push_event(key_event(EventKind::KeyUp, key, false, false, alt_after));
}

void KeyPress(int virtual_key, bool shift, bool control, bool alt) {
    push_key(virtual_key, typed_character(virtual_key, shift), shift, control,
             alt || virtual_key == VK_MENU);
    pump();
}

void TypeText(const std::string& text) {
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        // Each character becomes its own key press. Letters use the upper-case letter as the
        // virtual key, with Shift taken from the character's case. Punctuation goes as key 0 with
        // only its text.
        if (c == '\t')
            push_key(VK_TAB, 0, false, false, false);
        else if (c == '\n')
            push_key(VK_RETURN, 0, false, false, false);
        else if (std::isalpha(u))
            push_key(std::toupper(u), c, std::isupper(u) != 0, false, false);
        else if (std::isdigit(u) || c == ' ')
            push_key(u, c, false, false, false);
        else
            push_key(0, c, false, false, false);
    }
    // One pump after everything is queued.
    pump();
}

void KeyChord(int virtual_key, const std::string& text, Modifiers held) {
    // AltGr implies Alt. The event order is modifiers down (Shift, Ctrl, Alt), the key down, the
    // text, the key up, then modifiers up in the same order.
    const bool alt = held.alt || held.altgr;
    Event e = key_event(EventKind::KeyDown, 0, held.shift, held.control, alt);
    e.altgr = held.altgr;
    const int modifier_keys[] = {held.shift ? VK_SHIFT : 0, held.control ? VK_CONTROL : 0,
                                 alt ? VK_MENU : 0};
    auto push = [&](EventKind kind, int key) {
        e.kind = kind;
        e.key = key;
        backend::headless::push_event(e);
    };
    for (int key : modifier_keys)
        if (key) push(EventKind::KeyDown, key);
    if (virtual_key) push(EventKind::KeyDown, virtual_key);
    if (!text.empty()) {
        Event typed = e;
        typed.kind = EventKind::Text;
        // The text is cut to the event's buffer less one character.
        text.copy(typed.text, sizeof typed.text - 1);
        backend::headless::push_event(typed);
    }
    if (virtual_key) push(EventKind::KeyUp, virtual_key);
    // Each modifier key's release is the first event without it.
    for (int key : modifier_keys) {
        // With Shift and Ctrl held, Shift's release still carries Ctrl, and Ctrl's release carries
        // neither.
        if (key == VK_SHIFT) e.shift = false;
        if (key == VK_CONTROL) e.control = false;
        if (key == VK_MENU) e.alt = e.altgr = false;
        if (key) push(EventKind::KeyUp, key);
    }
    pump();
}

static void push_window_event(HWND top_level, EventKind kind) {
    Event e;
    e.kind = kind;
    e.window = native_of(top_level);
    backend::headless::push_event(e);
    pump();
}

void Activate(HWND top_level) { push_window_event(top_level, EventKind::FocusGained); }
void Deactivate(HWND top_level) { push_window_event(top_level, EventKind::FocusLost); }
void CloseByUser(HWND top_level) { push_window_event(top_level, EventKind::CloseRequest); }
void MinimizeByUser(HWND top_level) { push_window_event(top_level, EventKind::Minimized); }
void RestoreByUser(HWND top_level) { push_window_event(top_level, EventKind::Restored); }

void SetIdleHook(std::function<void()> hook) { state().idle_hook = std::move(hook); }

void DropFile(HWND top_level, const std::string& path) {
    Event e;
    e.kind = EventKind::DropFile;
    e.window = native_of(top_level);
    e.path = path;
    backend::headless::push_event(e);
    // Pumps directly, so the drop is handled even inside TypeAhead.
    PumpPendingMessages();
}

HWND NativeDialogOwner(HWND top_level) {
    // Maps the headless dialog owner back to a top level; returns null when there is no owner or
    // no top level matches.
    const backend::NativeId owner = backend::headless::dialog_owner_of(native_of(top_level));
    for (HWND top : state().top_levels)
        if (owner != 0 && native_of(top) == owner) return top;
    return nullptr;
}

const gdi::Surface& Screen(HWND top_level) {
    // Returned when the backend has no screen for the window, so callers always get a surface,
    // with zero size.
    static const gdi::Surface empty;
    const gdi::Surface* s = backend::headless::screen_of(native_of(top_level));
    return s ? *s : empty;
}

COLORREF PixelAt(HWND hwnd, int x, int y) {
    const gdi::Surface& s = Screen(top_level_of(hwnd));
    POINT origin = client_origin_in_surface(hwnd);
    // Scaled the same way as mouse events; the logical pixel is read from its top-left device
    // pixel. Points off the screen give 0xFFFFFFFF.
    int sx = (origin.x + x) * state().scale, sy = (origin.y + y) * state().scale;
    if (sx < 0 || sy < 0 || sx >= s.width || sy >= s.height) return 0xFFFFFFFF;
    return gdi::to_colorref(s.at(sx, sy));
}

bool SaveScreenshot(HWND top_level, const std::string& png_path) {
    const gdi::Surface& s = Screen(top_level);
    // Writes nothing and returns false when there is no screen.
    return s.width > 0 && backend::write_png(s, png_path);
}

std::string TakeMessageBoxLog() {
    std::string log;
    // The swap empties the log, so each call returns only what was logged since the previous call.
    log.swap(state().message_box_log);
    return log;
}

std::vector<HWND> OpenModalWindows() {
    std::vector<HWND> open;
    for (HWND w : state().modal_stack)
        if (find(w)) open.push_back(w);
    return open;
}

// Counts the desktop window, which InitPlatform adds.
size_t LiveWindowCount() { return state().windows.size(); }

size_t LiveDrawingObjectCount() { return gdi::live_object_count(); }

size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    // glibc's figure: bytes in use from the main heap plus blocks that were mapped separately.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

int TakeBeepCount() {
    int count = state().beep_count;
    // Resets the count, so each call returns the beeps since the previous call.
    state().beep_count = 0;
    return count;
}

}  // namespace win::testing
