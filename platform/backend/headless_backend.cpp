// The headless backend: each native window is an in-memory screen; input comes from
// headless::push_event. Used by the tests and for screenshots without a display.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "backend/backend.h"
#include "backend/backend_internal.h"

namespace win::backend {
namespace {

// The screen size until headless::set_screen_size gives another; set_screen_size also falls back
// to it for a width or height that is not positive.
constexpr int kDefaultScreenWidth = 1024, kDefaultScreenHeight = 768;

// One window's in-memory state, kept in HeadlessState::screens under its NativeId. The frame is
// only recorded, and pixels hold whatever was presented last.
struct Screen {
    std::string title;
    RECT frame;  // position and size on the screen
    bool visible = false, minimized = false;
    // Returned by headless::dialog_owner_of; 0 when the window was made as no window's dialog.
    NativeId dialog_of = 0;
    // Starts empty and takes the surface's size on the first present.
    gdi::Surface pixels;
};

// Shared by the backend object and the headless:: helpers; the queue may be fed from another
// thread (wake), so it is guarded.
struct HeadlessState {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<Event> queue;
    // Set by wake so that a waiting next_event returns false with an empty queue; each next_event
    // clears it.
    bool woken = false;
    std::map<NativeId, Screen> screens;
    // Only ever incremented, even across stop, so ids are never reused and 0 never names a window.
    NativeId next_id = 1;
    int screen_width = kDefaultScreenWidth, screen_height = kDefaultScreenHeight;
    std::string clipboard;
};

// Copies `area` of a window's surface into its screen, which takes the surface's size.
void copy_to_screen(const gdi::Surface& surface, RECT area, gdi::Surface* screen) {
    // A new or resized screen gets the whole surface, whatever the area. For example, a 200x100
    // surface presented with area {10,10,20,20} to an empty screen copies all 200x100 pixels.
    if (screen->width != surface.width || screen->height != surface.height) {
        screen->resize(surface.width, surface.height);
        area = RECT{0, 0, surface.width, surface.height};  // a new screen shows it all
    }
    // The area is clipped to the surface. For example, {-5,0,300,50} on a 200-wide surface copies
    // columns 0 to 199 of rows 0 to 49.
    int left = std::max(area.left, 0), top = std::max(area.top, 0);
    int right = std::min(area.right, surface.width), bottom = std::min(area.bottom, surface.height);
    // Screen and surface now have the same width, so one row offset serves both.
    for (int y = top; y < bottom; ++y)
        std::copy(surface.pixels.begin() + ptrdiff_t(y) * surface.width + left,
                  surface.pixels.begin() + ptrdiff_t(y) * surface.width + right,
                  screen->pixels.begin() + ptrdiff_t(y) * screen->width + left);
}

// One state for the whole program, made on first use and shared by every HeadlessBackend and the
// headless:: helpers. stop clears the screens and the queue, but the next id, clipboard and screen
// size remain.
HeadlessState& state() {
    static HeadlessState s;
    return s;
}

// nullptr for an unknown or destroyed id, which makes each per-window call below do nothing. The
// pointer stays valid until that map entry is erased.
Screen* screen(NativeId id) {
    auto found = state().screens.find(id);
    return found == state().screens.end() ? nullptr : &found->second;
}

struct HeadlessBackend final : Backend {
    bool start() override { return true; }
    // The screens go, and so does input still queued for them.
    void stop() override {
        std::lock_guard guard(state().lock);
        state().screens.clear();
        state().queue.clear();
        // Without this, a wake made before stop would end the first wait after the next start at
        // once.
        state().woken = false;
    }
    void screen_size(int* width, int* height) override {
        *width = state().screen_width;
        *height = state().screen_height;
    }
    float display_dpi() override { return 96; }

    // The borderless flag is ignored. A CW_USEDEFAULT coordinate becomes 0.
    NativeId create_window(const std::string& title, int x, int y, int width, int height, bool,
                           NativeId dialog_of) override {
        NativeId id = state().next_id++;
        Screen& s = state().screens[id];
        s.title = title;
        s.dialog_of = dialog_of;
        if (x == CW_USEDEFAULT) x = 0;
        if (y == CW_USEDEFAULT) y = 0;
        s.frame = RECT{x, y, x + width, y + height};
        return id;
    }
    void destroy_window(NativeId id) override { state().screens.erase(id); }
    void set_title(NativeId id, const std::string& title) override {
        if (Screen* s = screen(id)) s->title = title;
    }
    void set_icon(NativeId, const uint32_t*) override {}
    // A CW_USEDEFAULT coordinate keeps that coordinate's old value, each one separately; width and
    // height are taken as given.
    void move_resize(NativeId id, int x, int y, int width, int height) override {
        if (Screen* s = screen(id)) {
            if (x == CW_USEDEFAULT) x = s->frame.left;
            if (y == CW_USEDEFAULT) y = s->frame.top;
            s->frame = RECT{x, y, x + width, y + height};
        }
    }
    void show(NativeId id, bool visible) override {
        if (Screen* s = screen(id)) s->visible = visible;
    }
    void minimize(NativeId id) override {
        if (Screen* s = screen(id)) s->minimized = true;
    }
    void restore(NativeId id) override {
        if (Screen* s = screen(id)) s->minimized = false;
    }
    // The frame becomes the whole screen, {0,0,1024,768} by default. For an unknown id, *frame is
    // left as it was.
    void maximize(NativeId id, RECT* frame) override {
        Screen* s = screen(id);
        if (!s) return;
        s->minimized = false;
        s->frame = RECT{0, 0, state().screen_width, state().screen_height};
        *frame = s->frame;
    }
    // Memory has no stacking order or focus, so raising only un-minimises.
    void raise(NativeId id) override { restore(id); }
    bool is_minimized(NativeId id) override {
        Screen* s = screen(id);
        return s && s->minimized;
    }
    POINT window_origin(NativeId id) override {
        Screen* s = screen(id);
        return s ? POINT{s->frame.left, s->frame.top} : POINT{};
    }
    void present(NativeId id, const gdi::Surface& surface, RECT area) override {
        Screen* s = screen(id);
        if (!s) return;
        copy_to_screen(surface, area, &s->pixels);
    }

    // A negative timeout waits for an event or a wake, a positive one waits at most that long, and
    // zero only looks. The predicate rechecks after spurious wakeups.
    bool next_event(Event* event, int timeout_ms) override {
        HeadlessState& st = state();
        std::unique_lock guard(st.lock);
        auto ready = [&] { return !st.queue.empty() || st.woken; };
        if (timeout_ms < 0)
            st.arrived.wait(guard, ready);
        else if (timeout_ms > 0)
            st.arrived.wait_for(guard, std::chrono::milliseconds(timeout_ms), ready);
        // Cleared before the queue is looked at, so one wake ends one wait. When an event and a
        // wake are both waiting, the event is returned and the wake is used up.
        st.woken = false;
        if (st.queue.empty()) return false;
        *event = st.queue.front();
        st.queue.pop_front();
        return true;
    }
    // Nobody asks a screen in memory anything; an Escape key waiting in the queue is taken.
    bool serve_while_busy() override {
        std::lock_guard guard(state().lock);
        // Removes every queued Escape press and release, not only the first; the other events keep
        // their order. True if any were removed.
        return std::erase_if(state().queue, [](const Event& e) {
                   return (e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp) &&
                          e.key == VK_ESCAPE;
               }) > 0;
    }
    void wake() override {
        {
            std::lock_guard guard(state().lock);
            state().woken = true;
        }
        // Notified after the lock is released, so the woken thread need not wait for it.
        state().arrived.notify_all();
    }
    void beep() override {}
    void set_clipboard(const std::string& text) override { state().clipboard = text; }
    std::string clipboard() override { return state().clipboard; }
    void set_cursor(Cursor) override {}
};

}  // namespace

Backend* create_headless_backend() { return new HeadlessBackend; }

namespace headless {

// Any thread may push; notify_all wakes a next_event waiting on another thread.
void push_event(const Event& event) {
    {
        std::lock_guard guard(state().lock);
        state().queue.push_back(event);
    }
    state().arrived.notify_all();
}

// Points into the screens map; it stays valid until that window is destroyed or stop clears the
// screens.
const gdi::Surface* screen_of(NativeId id) {
    Screen* s = screen(id);
    return s ? &s->pixels : nullptr;
}

NativeId dialog_owner_of(NativeId id) {
    Screen* s = screen(id);
    return s ? s->dialog_of : 0;
}

// For example, set_screen_size(0, 600) gives 1024x600. Only later screen_size and maximize calls
// see the new size.
void set_screen_size(int width, int height) {
    state().screen_width = width > 0 ? width : kDefaultScreenWidth;
    state().screen_height = height > 0 ? height : kDefaultScreenHeight;
}

}  // namespace headless
}  // namespace win::backend
