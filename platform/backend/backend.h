// The display backends behind the window manager: "sdl" (a real window per top-level window,
// SDL2) and "headless" (in memory; tests inject input and read pixels). No SDL type leaks out
// of platform/backend/.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gdi/surface.h"
#include "win/types.h"

namespace win::backend {

using NativeId = uint32_t;  // one per top-level window; 0 = none

enum class EventKind {
    None,
    MouseMove,  // x, y in the native window (= the top-level surface)
    MouseDown,  // button 1 left, 3 right; clicks = 2 for a double click
    MouseUp,
    MouseWheel,  // x, y where the pointer is; wheel = notches turned, > 0 away from the user
    KeyDown,     // key = virtual key code (VK_xxx, 'A'..'Z', '0'..'9'); repeat
    KeyUp,
    Text,          // text = UTF-8 of one typed character (printable; Latin-1 range kept)
    CloseRequest,  // the user closed the native window (window manager's close button)
    Exposed,       // contents lost: present the whole surface again
    FocusGained,   // the native window became the active one
    FocusLost,
    Minimized,  // (sdl: also after the layer's own minimize/restore calls; idempotent)
    Restored,
    Resized,   // the window manager changed the size: x, y = the window's size now
    DropFile,  // a file dragged from another program was dropped on the window: path
    Quit,      // the display is going away
};

struct Event {
    EventKind kind = EventKind::None;
    NativeId window = 0;
    int x = 0, y = 0;
    int button = 0;
    int clicks = 1;
    int wheel = 0;
    int key = 0;
    bool repeat = false;
    bool shift = false, control = false, alt = false;
    // The right Alt key without the left one (AltGr on layouts that have it; alt is set too)
    // or the mode switch (alt not set): what layouts type their third characters with.
    bool altgr = false;
    char text[8] = {};
    std::string path;  // DropFile
};

enum class Cursor { Arrow, Wait, IBeam };

struct Backend {
    virtual ~Backend() = default;
    virtual bool start() = 0;  // false: no display
    virtual void stop() = 0;
    virtual void screen_size(int* width, int* height) = 0;  // usable display area
    virtual float display_dpi() = 0;  // the main display's horizontal dots per inch

    // x or y CW_USEDEFAULT: the desktop places the window. `borderless`: a pop-up without
    // caption (menus, drop-down lists): no decorations, no taskbar entry, does not take focus.
    // `dialog_of`: a dialog or message box of that window: kept above it and modal for it, with
    // no minimise, maximise or fullscreen action.
    virtual NativeId create_window(const std::string& title, int x, int y, int width, int height,
                                   bool borderless = false, NativeId dialog_of = 0) = 0;
    virtual void destroy_window(NativeId id) = 0;
    virtual void set_title(NativeId id, const std::string& title) = 0;
    // 32 x 32 pixels 0xAARRGGBB, row-major (the class icon as the window icon).
    virtual void set_icon(NativeId id, const uint32_t* argb32x32) = 0;
    virtual void move_resize(NativeId id, int x, int y, int width, int height) = 0;
    virtual void show(NativeId id, bool visible) = 0;
    virtual void minimize(NativeId id) = 0;
    virtual void restore(NativeId id) = 0;
    // Fills the usable display area (the window manager's maximise where there is one);
    // `frame` gets where the window is now on the screen.
    virtual void maximize(NativeId id, RECT* frame) = 0;
    // Bring to top and activate; the window takes the keyboard input when the program had it
    // (or the window that had it went away), so keys are never left with no window.
    virtual void raise(NativeId id) = 0;
    virtual bool is_minimized(NativeId id) = 0;
    // Where the window's surface lies on the screen now (the user may have moved it).
    virtual POINT window_origin(NativeId id) = 0;
    // Copies `area` of the window's surface to the screen. Device pixels of the surface here;
    // the scaled backend takes program pixels and scales them.
    virtual void present(NativeId id, const gdi::Surface& surface, RECT area) = 0;

    // Next event, waiting at most timeout_ms (0: don't wait; -1: forever).
    virtual bool next_event(Event* event, int timeout_ms) = 0;
    // Wakes a next_event that is waiting (from a PostMessage).
    virtual void wake() = 0;
    // While the program works without looking at its input: answers what the display asks
    // (the window manager's pings; exposed windows get what was presented last) and leaves all
    // input waiting for the next next_event, but for the Escape key, which it takes away.
    // Hands nothing to the program; true when Escape was pressed since the last call.
    virtual bool serve_while_busy() = 0;
    virtual void beep() = 0;
    virtual void set_clipboard(const std::string& text) = 0;  // UTF-8
    virtual std::string clipboard() = 0;                      // empty when it holds no text
    virtual void set_cursor(Cursor cursor) = 0;
};

// The backend named "sdl" or "headless"; nullptr for an unknown name.
Backend* create_backend(const std::string& name);

// `inner` seen through a display scale: the program's windows, positions
// and the screen are `scale` times smaller than on the display, mouse positions are divided
// by it, and the surfaces presented carry `scale` device pixels per program pixel (their
// areas are given in program pixels).
std::unique_ptr<Backend> create_scaled_backend(std::unique_ptr<Backend> inner, int scale);

// Headless-only helpers for tests (no-ops or false on the SDL backend).
namespace headless {
void push_event(const Event& event);  // queued input, taken by next_event
// The last presented pixels of a native window, as the screen shows them.
const gdi::Surface* screen_of(NativeId id);
NativeId dialog_owner_of(NativeId id);        // the window it was made a dialog of; 0: none
void set_screen_size(int width, int height);  // the usable display area (default 1024 x 768)
}  // namespace headless

// Writes a surface as a PNG file (libpng). Returns false on failure.
bool write_png(const gdi::Surface& surface, const std::string& path);

}  // namespace win::backend
