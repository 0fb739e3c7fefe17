// The SDL2 backend: one SDL window per top-level window, presented from the window's surface
// through the SDL window surface (software, so it runs on any X server, Xvfb included).
//
// [SECTION] Key and event mapping
// [SECTION] Beep and cursors
// [SECTION] Keyboard input focus
// [SECTION] Dialog windows
// [SECTION] Screen updates
// [SECTION] The backend
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <vector>

#include "backend/backend.h"
#include "backend/backend_internal.h"

namespace win::backend {
namespace {

// [SECTION] Key and event mapping

// Virtual key of an SDL key; 0 for keys the programs do not use.
int virtual_key(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + int(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + int(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + int(key - SDLK_F1);
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_TAB: return VK_TAB;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    default: return 0;
    }
}

// `mod` is the modifier state as of the event being translated: SDL's own state is already that
// of the last event pumped, so the backend follows it through the key events in order.
void set_modifiers(Event* event, Uint16 mod) {
    event->shift = (mod & KMOD_SHIFT) != 0;
    event->control = (mod & KMOD_CTRL) != 0;
    event->alt = (mod & KMOD_ALT) != 0;
    // X11 reports AltGr as the right Alt key; some displays report the mode switch instead.
    event->altgr = (mod & (KMOD_RALT | KMOD_MODE)) != 0 && !(mod & KMOD_LALT);
}

// Splits typed text into one Text event per UTF-8 character.
void queue_text(NativeId window, const char* text, Uint16 mod, std::deque<Event>* out) {
    size_t length = std::strlen(text);
    for (size_t i = 0; i < length;) {
        size_t n = 1;
        unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0)
            n = 4;
        else if (lead >= 0xE0)
            n = 3;
        else if (lead >= 0xC0)
            n = 2;
        n = std::min(n, length - i);
        Event e;
        e.kind = EventKind::Text;
        e.window = window;
        std::memcpy(e.text, text + i, n);
        set_modifiers(&e, mod);
        out->push_back(e);
        i += n;
    }
}

void translate_motion(const SDL_MouseMotionEvent& in, Event* out) {
    out->kind = EventKind::MouseMove;
    out->window = in.windowID;
    out->x = in.x;
    out->y = in.y;
}

bool translate_button(const SDL_MouseButtonEvent& in, Event* out) {
    if (in.button != SDL_BUTTON_LEFT && in.button != SDL_BUTTON_RIGHT) return false;
    out->kind = in.type == SDL_MOUSEBUTTONDOWN ? EventKind::MouseDown : EventKind::MouseUp;
    out->window = in.windowID;
    out->x = in.x;
    out->y = in.y;
    out->button = in.button;
    out->clicks = in.clicks % 2 == 0 ? 2 : 1;  // a third click starts again
    return true;
}

bool translate_wheel(const SDL_MouseWheelEvent& in, Event* out) {
    if (in.y == 0) return false;  // sideways
    out->kind = EventKind::MouseWheel;
    out->window = in.windowID;
    out->wheel = in.direction == SDL_MOUSEWHEEL_FLIPPED ? -in.y : in.y;
    SDL_GetMouseState(&out->x, &out->y);  // in the window that has the mouse: this one
    return true;
}

// The modifiers follow every key event, also the keys the programs do not use.
bool translate_key(const SDL_KeyboardEvent& in, Event* out, Uint16* modifiers) {
    *modifiers = in.keysym.mod;
    out->key = virtual_key(in.keysym.sym);
    if (out->key == 0) return false;
    out->kind = in.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
    out->window = in.windowID;
    out->repeat = in.repeat != 0;
    return true;
}

// The first character becomes this event; the rest wait in `extra`.
bool translate_text(const SDL_TextInputEvent& in, Uint16 modifiers, Event* out,
                    std::deque<Event>* extra) {
    queue_text(in.windowID, in.text, modifiers, extra);
    if (extra->empty()) return false;
    *out = extra->front();
    extra->pop_front();
    return true;
}

bool translate_window_event(const SDL_WindowEvent& in, Event* out) {
    out->window = in.windowID;
    switch (in.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED: out->kind = EventKind::Exposed; return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED: out->kind = EventKind::FocusGained; return true;
    case SDL_WINDOWEVENT_FOCUS_LOST: out->kind = EventKind::FocusLost; return true;
    case SDL_WINDOWEVENT_MINIMIZED: out->kind = EventKind::Minimized; return true;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: out->kind = EventKind::Restored; return true;
    case SDL_WINDOWEVENT_CLOSE: out->kind = EventKind::CloseRequest; return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // The size now, not the event's: the layer may have sized the window since.
        SDL_Window* w = SDL_GetWindowFromID(in.windowID);
        if (!w) return false;
        out->kind = EventKind::Resized;
        SDL_GetWindowSize(w, &out->x, &out->y);
        return true;
    }
    default: return false;
    }
}

// SDL hands over the dropped name, which is ours to free once copied.
bool translate_drop(const SDL_DropEvent& in, Event* out) {
    if (!in.file) return false;
    out->kind = EventKind::DropFile;
    out->window = in.windowID;
    out->path = in.file;
    SDL_free(in.file);
    return true;
}

// Everything but text, whose events carry their own modifiers.
bool translate_single(const SDL_Event& in, Event* out, Uint16* modifiers) {
    switch (in.type) {
    case SDL_MOUSEMOTION: translate_motion(in.motion, out); return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return translate_button(in.button, out);
    case SDL_MOUSEWHEEL: return translate_wheel(in.wheel, out);
    case SDL_KEYDOWN:
    case SDL_KEYUP: return translate_key(in.key, out, modifiers);
    case SDL_WINDOWEVENT: return translate_window_event(in.window, out);
    case SDL_DROPFILE: return translate_drop(in.drop, out);
    case SDL_DROPTEXT: SDL_free(in.drop.file); return false;
    case SDL_QUIT: out->kind = EventKind::Quit; return true;
    default: return false;
    }
}

// Turns an SDL event into ours; false for events the layer does not use. `modifiers` follows the
// key events.
bool translate(const SDL_Event& in, Event* out, std::deque<Event>* extra, Uint16* modifiers) {
    *out = Event{};
    if (in.type == SDL_TEXTINPUT) return translate_text(in.text, *modifiers, out, extra);
    if (!translate_single(in, out, modifiers)) return false;
    set_modifiers(out, *modifiers);
    return true;
}

bool environment_names(const char* name) {
    const char* value = SDL_getenv(name);
    return value && *value;
}

// Probing for a display where none is named lets the video drivers print their own complaints
// (about XDG_RUNTIME_DIR and the like) before the program's message: only the named kind is
// tried, and nothing at all without one.
bool choose_video_driver() {
    if (environment_names("SDL_VIDEODRIVER")) return true;
    if (environment_names("WAYLAND_DISPLAY") || environment_names("WAYLAND_SOCKET")) return true;
    if (!environment_names("DISPLAY")) return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    return true;
}

// Without a display SDL falls back to its off-screen driver; that counts as no display
// unless it was asked for by name (SDL_VIDEODRIVER).
bool has_display() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    bool virtual_driver =
        std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    return !virtual_driver || SDL_getenv("SDL_VIDEODRIVER") != nullptr;
}

// [SECTION] Beep and cursors

constexpr int kBeepRate = 22050, kBeepHz = 880, kBeepMs = 120;

// A short square-wave tone; the terminal bell when there is no audio device.
void play_beep(SDL_AudioDeviceID* device, bool* no_audio) {
    if (*device == 0 && !*no_audio && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
        SDL_GetNumAudioDevices(0) > 0) {
        SDL_AudioSpec want{};
        want.freq = kBeepRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        *device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    }
    if (*device == 0) {
        *no_audio = true;  // tried once
        if (isatty(STDERR_FILENO)) (void)!write(STDERR_FILENO, "\a", 1);
        return;
    }
    static const auto tone = [] {
        std::array<int16_t, kBeepRate * kBeepMs / 1000> samples{};
        int period = kBeepRate / kBeepHz;
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int(i) % period < period / 2 ? 6000 : -6000;
        return samples;
    }();
    SDL_ClearQueuedAudio(*device);
    SDL_QueueAudio(*device, tone.data(), Uint32(tone.size() * sizeof(int16_t)));
    SDL_PauseAudioDevice(*device, 0);
}

// [SECTION] Keyboard input focus
//
// Without a window manager SDL gives the display's input focus to every window it shows, and
// when that window goes away the X server gives it to no window at all: keys typed next would
// be lost. So a menu pop-up hands the focus straight back, and the window the layer raises after
// the focused one went away takes it. With a window manager these calls agree with what the
// manager does itself (a pop-up never had the focus; the owner of a closed dialog gets it).

bool is_popup(SDL_Window* w) { return (SDL_GetWindowFlags(w) & SDL_WINDOW_POPUP_MENU) != 0; }

// Only a window on the screen can take the focus (the X server refuses any other).
void give_input_focus(SDL_Window* w) {
    Uint32 flags = SDL_GetWindowFlags(w);
    if ((flags & SDL_WINDOW_SHOWN) && !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)))
        SDL_SetWindowInputFocus(w);
}

struct InputFocus {
    NativeId owner = 0;     // our window that has the input focus, as last known
    bool orphaned = false;  // that window went away: the next window raised takes the focus

    // Followed through the focus events, so a pop-up knows whom to give the focus back to
    // and a focus that moved to another program is not taken back.
    void follow(const Event& event) {
        SDL_Window* w = SDL_GetWindowFromID(event.window);
        if (event.kind == EventKind::FocusGained && w && !is_popup(w)) {
            owner = event.window;
            orphaned = false;
        } else if (event.kind == EventKind::FocusLost && event.window == owner) {
            owner = 0;
        }
    }
    void window_gone(NativeId id) {
        if (id != owner) return;
        owner = 0;
        orphaned = true;
    }
    void popup_shown() {
        if (SDL_Window* w = owner ? SDL_GetWindowFromID(owner) : nullptr) give_input_focus(w);
    }
    void raised(NativeId id, SDL_Window* w) {
        if (is_popup(w)) return;
        if (!owner && !orphaned) return;  // another program has it: the window manager decides
        give_input_focus(w);
        owner = id;
        orphaned = false;
    }
};

// Without a window manager SDL also releases every held key when the focus leaves a window and
// presses the held modifiers again in the window that gets it. So Alt, held while its letter
// opens a menu, would seem to go up and down as the pop-up takes the focus and hands it back,
// and its real release would then look like a tap that ends the menu. A modifier's release
// followed by the focus moving to another of our windows and the same key's press there is
// dropped, press included.
struct FocusHopKeys {
    SDL_Keycode swallow = 0;  // the press still to drop

    static bool is_modifier(SDL_Keycode key) {
        return key == SDLK_LALT || key == SDLK_RALT || key == SDLK_LCTRL || key == SDLK_RCTRL ||
               key == SDLK_LSHIFT || key == SDLK_RSHIFT;
    }
    static bool is_focus_event(const SDL_Event& e, Uint8 which) {
        return e.type == SDL_WINDOWEVENT && e.window.event == which;
    }
    // Whether the events queued after the release of `key` in `window` are the focus hop.
    static bool hop_follows(SDL_Keycode key, Uint32 window) {
        SDL_PumpEvents();
        std::array<SDL_Event, 16> next;
        const int count = SDL_PeepEvents(next.data(), int(next.size()), SDL_PEEKEVENT,
                                         SDL_FIRSTEVENT, SDL_LASTEVENT);
        int step = 0;  // 0: wants the focus lost, 1: the focus gained, 2: the key's press
        for (int i = 0; i < count; ++i) {
            const SDL_Event& e = next[size_t(i)];
            if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP)
                return step == 2 && e.type == SDL_KEYDOWN && e.key.keysym.sym == key;
            if (step == 0 && is_focus_event(e, SDL_WINDOWEVENT_FOCUS_LOST))
                step = e.window.windowID == window ? 1 : 3;
            else if (step == 1 && is_focus_event(e, SDL_WINDOWEVENT_FOCUS_GAINED))
                step = SDL_GetWindowFromID(e.window.windowID) ? 2 : 3;
            if (step == 3) return false;
        }
        return false;
    }
    // True: drop the event.
    bool drop(const SDL_Event& in) {
        if (in.type == SDL_KEYDOWN && swallow != 0 && in.key.keysym.sym == swallow) {
            swallow = 0;
            return true;
        }
        if (in.type != SDL_KEYUP || !is_modifier(in.key.keysym.sym)) return false;
        if (!hop_follows(in.key.keysym.sym, in.key.windowID)) return false;
        swallow = in.key.keysym.sym;
        return true;
    }
};

// [SECTION] Dialog windows

void make_dialog_of(SDL_Window* dialog, SDL_Window* owner) {
    SDL_SetWindowModalFor(dialog, owner);
    offer_only_move_and_close(dialog);
}

// [SECTION] Screen updates
//
// Putting drawn pixels on the screen costs a round trip to the display server, far more than
// the drawing: a progress bar drawn once per line of a tall picture would spend most of the job
// there. The pixels go into the window's surface at once, but the screen is updated at most
// once per display refresh, and before the program next waits for input.

constexpr Uint64 kScreenUpdateMs = 16;  // about 60 updates a second

struct ScreenUpdates {
    struct Area {
        NativeId window = 0;
        RECT rect;
    };
    std::vector<Area> waiting;  // one united area per window
    Uint64 last = 0;

    void add(NativeId window, RECT rect) {
        for (Area& a : waiting) {
            if (a.window != window) continue;
            a.rect = RECT{std::min(a.rect.left, rect.left), std::min(a.rect.top, rect.top),
                          std::max(a.rect.right, rect.right), std::max(a.rect.bottom, rect.bottom)};
            return;
        }
        waiting.push_back(Area{window, rect});
    }
    bool due() const { return SDL_GetTicks64() - last >= kScreenUpdateMs; }
    void forget(NativeId window) {
        std::erase_if(waiting, [&](const Area& a) { return a.window == window; });
    }
    void flush() {
        for (const Area& a : waiting) {
            SDL_Window* w = SDL_GetWindowFromID(a.window);
            SDL_Surface* screen = w ? SDL_GetWindowSurface(w) : nullptr;
            if (!screen) continue;
            // The window may have shrunk since: update what it still has.
            int right = std::min(a.rect.right, screen->w),
                bottom = std::min(a.rect.bottom, screen->h);
            if (right <= a.rect.left || bottom <= a.rect.top) continue;
            SDL_Rect r{a.rect.left, a.rect.top, right - a.rect.left, bottom - a.rect.top};
            SDL_UpdateWindowSurfaceRects(w, &r, 1);
        }
        waiting.clear();
        last = SDL_GetTicks64();
    }
};

// [SECTION] Busy work
//
// While the program works through a long job it reads no input, yet the window manager pings
// its windows and takes one that does not answer for hung. Pumping the display's events answers
// the pings on the way (SDL does it as it reads them); the events themselves stay in SDL's queue
// for the program's next look, in their order, but for the Escape key, which is taken. An
// exposed window is put on the screen again at once from its window surface, which holds what
// was presented last.

// Reading the display costs a round trip: while busy it is done at most this often, well
// within the time a window manager gives a ping (seconds).
constexpr Uint64 kBusyServeMs = 50;

struct BusyScan {
    bool escape = false;
    std::vector<Uint32> exposed;  // window IDs
};

int SDLCALL scan_busy_event(void* data, SDL_Event* event) {
    auto* scan = static_cast<BusyScan*>(data);
    if ((event->type == SDL_KEYDOWN || event->type == SDL_KEYUP) &&
        event->key.keysym.sym == SDLK_ESCAPE) {
        if (event->type == SDL_KEYDOWN) scan->escape = true;
        return 0;  // dropped
    }
    if (event->type == SDL_WINDOWEVENT && (event->window.event == SDL_WINDOWEVENT_EXPOSED ||
                                           event->window.event == SDL_WINDOWEVENT_SHOWN))
        scan->exposed.push_back(event->window.windowID);
    return 1;
}

// [SECTION] The backend

struct SdlBackend final : Backend {
    Uint32 wake_event = 0;
    std::deque<Event> pending;  // the rest of a multi-character text input
    Uint16 modifiers = 0;       // as of the last key event taken
    SDL_AudioDeviceID audio = 0;
    bool no_audio = false;
    std::array<SDL_Cursor*, 3> cursors{};
    InputFocus input_focus;
    FocusHopKeys focus_hop_keys;
    ScreenUpdates shown;
    Uint64 last_busy_serve = 0;

    ~SdlBackend() override { stop(); }

    bool start() override {
        if (!choose_video_driver()) return false;
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
        if (!has_display()) {
            SDL_Quit();
            return false;
        }
        ignore_messages_to_gone_windows();
        wake_event = SDL_RegisterEvents(1);
        SDL_StartTextInput();
        return true;
    }
    void stop() override {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
        for (SDL_Cursor*& cursor : cursors) {
            if (cursor) SDL_FreeCursor(cursor);
            cursor = nullptr;
        }
        if (audio) SDL_CloseAudioDevice(audio);
        audio = 0;
        SDL_Quit();
    }
    void screen_size(int* width, int* height) override {
        SDL_Rect bounds{0, 0, 1024, 768};
        if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) SDL_GetDisplayBounds(0, &bounds);
        *width = bounds.w;
        *height = bounds.h;
    }
    float display_dpi() override {
        float diagonal = 0, horizontal = 0, vertical = 0;
        if (SDL_GetDisplayDPI(0, &diagonal, &horizontal, &vertical) == 0 && horizontal > 0)
            return horizontal;
        const float dpi = x11_display_dpi();
        return dpi > 0 ? dpi : 96;
    }

    NativeId create_window(const std::string& title, int x, int y, int width, int height,
                           bool borderless, NativeId dialog_of) override {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (borderless)
            flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_POPUP_MENU;
        SDL_Window* owner = dialog_of ? SDL_GetWindowFromID(dialog_of) : nullptr;
        // The window type is read whenever a native window is made (see below).
        if (owner) SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
        SDL_Window* window =
            SDL_CreateWindow(title.c_str(), x == CW_USEDEFAULT ? int(SDL_WINDOWPOS_UNDEFINED) : x,
                             y == CW_USEDEFAULT ? int(SDL_WINDOWPOS_UNDEFINED) : y,
                             std::max(width, 1), std::max(height, 1), flags);
        // Making the first surface may put a new native window in this one's place (a
        // texture-backed surface wants one that can render); a move made before that, such
        // as a dialog centring itself while hidden, would be lost, so it is made now, and the
        // dialog hints go to the native window that stays.
        if (window) SDL_GetWindowSurface(window);
        if (owner) SDL_ResetHint(SDL_HINT_X11_WINDOW_TYPE);
        if (!window) return 0;
        if (owner) make_dialog_of(window, owner);
        return SDL_GetWindowID(window);
    }
    void destroy_window(NativeId id) override {
        input_focus.window_gone(id);
        shown.forget(id);
        if (SDL_Window* w = SDL_GetWindowFromID(id)) SDL_DestroyWindow(w);
    }
    void set_title(NativeId id, const std::string& title) override {
        if (SDL_Window* w = SDL_GetWindowFromID(id)) SDL_SetWindowTitle(w, title.c_str());
    }
    void set_icon(NativeId id, const uint32_t* argb) override {
        SDL_Window* w = SDL_GetWindowFromID(id);
        if (!w || !argb) return;
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(argb), gdi::kIconSize, gdi::kIconSize, 32, gdi::kIconSize * 4,
            SDL_PIXELFORMAT_ARGB8888);
        if (!icon) return;
        SDL_SetWindowIcon(w, icon);
        SDL_FreeSurface(icon);
    }
    void move_resize(NativeId id, int x, int y, int width, int height) override {
        SDL_Window* w = SDL_GetWindowFromID(id);
        if (!w) return;
        if (x != CW_USEDEFAULT && y != CW_USEDEFAULT) SDL_SetWindowPosition(w, x, y);
        SDL_SetWindowSize(w, std::max(width, 1), std::max(height, 1));
    }
    void show(NativeId id, bool visible) override {
        SDL_Window* w = SDL_GetWindowFromID(id);
        if (!w) return;
        if (!visible) {
            SDL_HideWindow(w);
            input_focus.window_gone(id);
            return;
        }
        SDL_ShowWindow(w);
        if (is_popup(w)) input_focus.popup_shown();  // keys reach a menu through its owner
    }
    void minimize(NativeId id) override {
        if (SDL_Window* w = SDL_GetWindowFromID(id)) SDL_MinimizeWindow(w);
    }
    void restore(NativeId id) override {
        if (SDL_Window* w = SDL_GetWindowFromID(id)) SDL_RestoreWindow(w);
    }
    // Sized to the usable area first: a window manager may refuse to maximise a window the
    // user cannot resize, and without one there is nobody to do it.
    void maximize(NativeId id, RECT* frame) override {
        SDL_Window* w = SDL_GetWindowFromID(id);
        if (!w) return;
        if (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(w);
        SDL_Rect area{0, 0, 1024, 768};
        if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(w), &area) != 0)
            SDL_GetDisplayBounds(0, &area);
        SDL_SetWindowPosition(w, area.x, area.y);
        SDL_SetWindowSize(w, area.w, area.h);
        SDL_MaximizeWindow(w);
        int x = 0, y = 0, width = 0, height = 0;
        SDL_GetWindowPosition(w, &x, &y);
        SDL_GetWindowSize(w, &width, &height);
        *frame = RECT{x, y, x + width, y + height};
    }
    void raise(NativeId id) override {
        if (SDL_Window* w = SDL_GetWindowFromID(id)) {
            if (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(w);
            SDL_RaiseWindow(w);  // asks the window manager, where there is one
            input_focus.raised(id, w);
        }
    }
    bool is_minimized(NativeId id) override {
        SDL_Window* w = SDL_GetWindowFromID(id);
        return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED);
    }
    POINT window_origin(NativeId id) override {
        POINT p;
        if (SDL_Window* w = SDL_GetWindowFromID(id)) SDL_GetWindowPosition(w, &p.x, &p.y);
        return p;
    }

    void present(NativeId id, const gdi::Surface& surface, RECT area) override {
        SDL_Window* w = SDL_GetWindowFromID(id);
        SDL_Surface* screen = w ? SDL_GetWindowSurface(w) : nullptr;
        if (!screen) return;
        // The window may not have taken the surface's size yet: copy what fits.
        int left = std::max(area.left, 0), top = std::max(area.top, 0);
        int right = std::min({area.right, surface.width, screen->w});
        int bottom = std::min({area.bottom, surface.height, screen->h});
        if (right <= left || bottom <= top) return;
        const uint32_t* from = surface.pixels.data() + ptrdiff_t(top) * surface.width + left;
        auto* into = static_cast<uint8_t*>(screen->pixels) + ptrdiff_t(top) * screen->pitch +
                     ptrdiff_t(left) * screen->format->BytesPerPixel;
        if (SDL_MUSTLOCK(screen)) SDL_LockSurface(screen);
        SDL_ConvertPixels(right - left, bottom - top, SDL_PIXELFORMAT_RGB888, from,
                          surface.width * 4, screen->format->format, into, screen->pitch);
        if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
        shown.add(id, RECT{left, top, right, bottom});
        if (shown.due()) shown.flush();
    }

    bool next_event(Event* event, int timeout_ms) override {
        shown.flush();  // the program is ready for input: the screen shows all it drew
        if (!pending.empty()) {
            *event = pending.front();
            pending.pop_front();
            return true;
        }
        Uint64 deadline = SDL_GetTicks64() + Uint64(std::max(timeout_ms, 0));
        for (;;) {
            SDL_Event in;
            int got = 0;
            if (timeout_ms < 0) {
                got = SDL_WaitEvent(&in);
            } else {
                Uint64 now = SDL_GetTicks64();
                int left = now >= deadline ? 0 : int(deadline - now);
                got = left == 0 ? SDL_PollEvent(&in) : SDL_WaitEventTimeout(&in, left);
            }
            if (!got) return false;
            if (in.type == wake_event) return false;
            if (focus_hop_keys.drop(in) || !translate(in, event, &pending, &modifiers)) continue;
            input_focus.follow(*event);
            return true;
        }
    }
    bool serve_while_busy() override {
        if (SDL_GetTicks64() - last_busy_serve < kBusyServeMs) return false;
        last_busy_serve = SDL_GetTicks64();
        SDL_PumpEvents();
        BusyScan scan;
        SDL_FilterEvents(scan_busy_event, &scan);
        for (const Uint32 id : scan.exposed)
            if (SDL_Window* w = SDL_GetWindowFromID(id)) SDL_UpdateWindowSurface(w);
        if (shown.due()) shown.flush();
        return scan.escape;
    }
    void wake() override {
        SDL_Event e{};
        e.type = wake_event;
        SDL_PushEvent(&e);
    }
    void beep() override { play_beep(&audio, &no_audio); }
    void set_clipboard(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }
    std::string clipboard() override {
        char* text = SDL_GetClipboardText();  // "" (never nullptr) when there is none
        std::string copy = text ? text : "";
        SDL_free(text);
        return copy;
    }
    void set_cursor(Cursor cursor) override {
        size_t index = size_t(cursor);
        if (index >= cursors.size()) return;
        constexpr SDL_SystemCursor kSystem[] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_WAIT,
                                                SDL_SYSTEM_CURSOR_IBEAM};
        if (!cursors[index]) cursors[index] = SDL_CreateSystemCursor(kSystem[index]);
        if (cursors[index]) SDL_SetCursor(cursors[index]);
    }
};

}  // namespace

Backend* create_sdl_backend() { return new SdlBackend; }

}  // namespace win::backend
