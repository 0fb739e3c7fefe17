// The window manager's own records: classes, windows, the message queue, focus and the backend.
// Internal to platform/user; programs use user.h.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "backend/backend.h"
#include "gdi/surface.h"
#include "user/menu_store.h"
#include "win/types.h"

namespace win::user {

// [SECTION] Limits and layout constants
inline constexpr int kMenuBarHeight = 20;  // SM_CYMENU
inline constexpr int kDefaultX = 40, kDefaultY = 40;
inline constexpr int kDefaultWidth = 640, kDefaultHeight = 480;
inline constexpr int kMaxWindowSide = 8192;  // larger sizes are clamped (surface memory)
inline constexpr int kIdleHookLimit = 3;     // idle hook calls without progress before Escape
inline constexpr int kCaretBlinkMs = 530;    // each phase of the caret's blink (display only)

// Messages the layer uses between its own parts (not seen by programs' switch statements).
inline constexpr UINT WM_NCMOUSEMOVE_BAR = 0x00A0;    // mouse over the menu bar, lParam = screen
inline constexpr UINT WM_NCLBUTTONDOWN_BAR = 0x00A1;  // click on the menu bar, lParam = screen

// Mouse key flags in the wParam of mouse messages.
inline constexpr WPARAM MK_LBUTTON = 0x0001, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008;

// Key message lParam: bits 16-23 carry the character the key typed (Latin-1), bit 24 marks an
// Alt key released with no other key in between (opens the menu), bit 29 the Alt key held.
inline constexpr LPARAM kKeyCharShift = 16;
inline constexpr LPARAM kAltTapFlag = LPARAM(1) << 24;
inline constexpr LPARAM kAltDownFlag = LPARAM(1) << 29;

// Modifier bits stored with input messages; GetKeyState reflects those of the last one taken.
inline constexpr uint8_t kModShift = 1, kModControl = 2, kModAlt = 4, kModLButton = 8;

struct ClassRecord {
    std::string name;  // as registered
    WNDCLASS wc;
    std::string menu_name;
};

struct DialogState {
    DLGPROC proc = nullptr;
    HWND owner = nullptr;
    HGDIOBJ font = nullptr;
    int base_x = 4, base_y = 8;  // dialog base units in pixels
    HWND saved_focus = nullptr;
    int default_id = 0;  // the push button that is the default while no push button has the focus
    bool modal = false;
    bool owner_was_enabled = true;  // an owner disabled before the dialog stays disabled after it
    // A system- or task-modal box stands in front of every window of the program: the others
    // that were enabled, disabled while it runs.
    bool task_modal = false;
    std::vector<HWND> disabled_windows;
    bool initialized = false;  // WM_INITDIALOG has been handled
    bool ended = false;
    int result = 0;
};

}  // namespace win::user

namespace win {

// A window. The HWND a program sees is a serial number; records are found through the store,
// so a handle of a destroyed window never reaches a new one.
struct HWND__ {
    HWND handle = nullptr;
    const user::ClassRecord* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    std::string text;
    HWND parent = nullptr;       // children only
    HWND owner = nullptr;        // top-level windows only
    std::vector<HWND> children;  // creation order
    int id = 0;
    RECT rect;  // children: in the parent's client area; top-level: on the screen
    HMENU menu = nullptr;
    std::vector<uint8_t> extra;
    intptr_t user_data = 0;

    // Top-level windows only.
    backend::NativeId native = 0;
    std::shared_ptr<gdi::Surface> surface;  // shared with open DCs
    bool minimized = false;
    RECT normal_rect;         // while maximised (WS_MAXIMIZE): where it was before, for restoring
    bool popup_menu = false;  // a menu's pop-up: never activated, no focus
    bool accepts_files = false;  // DragAcceptFiles
    int open_dcs = 0;

    // Painting: the invalid area in client coordinates (a rectangle).
    bool invalid = false;
    RECT invalid_rect;
    bool erase = false;

    std::shared_ptr<user::DialogState> dialog;  // dialogs only; shared with their modal loop
    bool destroying = false;
};

}  // namespace win

namespace win::user {

struct QueuedMessage {
    MSG msg;
    uint8_t mods = 0;
    bool input = false;
    bool chosen = false;  // a command chosen from a menu: the result of input, posted
};

struct Timer {
    HWND hwnd = nullptr;
    UINT id = 0;
    std::chrono::milliseconds interval{0};
    std::chrono::steady_clock::time_point due;
};

struct Caret {
    HWND owner = nullptr;
    int width = 1, height = 1;
    POINT pos;
    int hide_count = 1;
    bool drawn = false;
    RECT drawn_rect;           // surface coordinates of the drawn caret
    bool blinked_off = false;  // in the dark phase of its blink
    std::chrono::steady_clock::time_point blink_due;
};

// The key a character came with and the modifiers held when it went down.
struct KeyContext {
    int key = 0;
    bool control = false, alt = false, altgr = false;
};

// What routing backend events into messages remembers from one event to the next.
struct InputRouting {
    bool left_button_down = false;
    // The last key that went down, while Alt or Ctrl stay held: text arriving on its own belongs
    // to it (some displays send it late, others send no key for what they cannot name).
    KeyContext last_key_down;
    // Set by a terminate request; acted on once the batch of events is taken, so that a window
    // asking the user something before it closes gets its input.
    bool quit_requested = false;
    bool taking_events = false;  // a batch is being handled; a nested take waits for it
};

// An open menu: the bar being worked and the pop-up shown for one of its items.
struct MenuTracking {
    HWND owner = nullptr;
    HMENU bar = nullptr;
    int bar_index = -1;
    HWND popup = nullptr;
    HMENU popup_menu = nullptr;
    int item = -1;
    bool opened_by_hover = false;  // the pointer moved onto its title: a click there keeps it
};

// A DC the window manager opened over a top-level window's surface.
struct OpenDc {
    HWND top = nullptr;                     // nullptr: the desktop's scratch surface
    std::shared_ptr<gdi::Surface> surface;  // kept alive while the DC is open
};

// Windows, menus and timers without a window get serial numbers that are never given out twice
// in a process, also when the layer is started again: a handle kept from an earlier run never
// reaches a new object.
struct HandleSerials {
    uintptr_t window = 0x100;
    uintptr_t menu = 0x10;
    UINT timer = 0x7000;
};

// Everything the window manager holds while it runs, in one record: ShutdownPlatform destroys
// the windows, frees the backend and starts the next run from a fresh record. Drawing objects,
// fonts and icons (gdi/), the resource registry and the kernel's services belong to the
// process instead: they work without a display and outlive a run of the window manager.
struct State {
    std::unique_ptr<backend::Backend> backend;
    bool headless = false;
    int scale = 1;  // device pixels per program pixel on the display (the backend scales)
    bool started = false;
    HandleSerials serials;
    std::unordered_map<std::string, std::unique_ptr<ClassRecord>> classes;  // lower-case keys
    std::unordered_map<uintptr_t, std::unique_ptr<HWND__>> windows;
    std::vector<HWND> top_levels;  // creation order
    HWND desktop = nullptr;

    std::deque<QueuedMessage> queue;
    bool quit_posted = false;
    int quit_code = 0;
    std::vector<Timer> timers;

    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    uint8_t key_down[256] = {};
    uint8_t mods = 0;
    HCURSOR cursor = nullptr;
    POINT cursor_pos;
    Caret caret;
    bool alt_pending = false;    // Alt is down and no other key was pressed since
    bool in_activation = false;  // activate() runs: a nested call does not activate again
    InputRouting input;

    std::unordered_map<uintptr_t, std::unique_ptr<Menu>> menus;
    MenuTracking menu_tracking;

    std::unordered_map<HDC, OpenDc> open_dcs;
    std::shared_ptr<gdi::Surface> scratch_surface;      // where a DC for measuring draws
    std::unordered_map<int, HBRUSH> sys_color_brushes;  // made on first use
    std::vector<HBRUSH> dialog_brushes;  // handed over by DialogBrushResult, index + 1

    std::vector<HWND> modal_stack;  // open modal dialogs and message boxes, innermost last
    std::function<void()> idle_hook;
    uint64_t dispatch_count = 0;
    std::string message_box_log;
    int beep_count = 0;           // MessageBeep calls, for tests
    bool pump_test_input = true;  // off while a test types ahead
};

State& state();

// [SECTION] Window records (window_tree.cpp)
HWND__* find(HWND hwnd);  // nullptr for a handle that is no live window
HWND top_level_of(HWND hwnd);
bool is_descendant(HWND ancestor, HWND hwnd);  // true also when equal
bool effectively_visible(HWND hwnd);           // it and its ancestors shown, not minimised
const ClassRecord* find_class(const char* name);
LRESULT send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void update_native_icon(HWND top);  // the class icon as the backend window's icon
// A top-level window that can be the active one: not a menu, not an owned caption-less pop-up
// (drop-down lists), which work beside the active window without taking its place.
bool takes_activation(const HWND__* w);

// [SECTION] Geometry (window_geometry.cpp)
int menu_bar_height(const HWND__* w);  // 0 for children and windows without a menu
SIZE client_size(const HWND__* w);
POINT client_origin_in_surface(HWND hwnd);  // where client (0, 0) lies in the top-level surface
RECT visible_client_in_surface(HWND hwnd);  // client area clipped by the ancestors
POINT client_origin_on_screen(HWND hwnd);
void sync_origin(HWND__* top);
// Minimises or restores a top-level window with its WM_SIZE; `tell_backend` false when the
// backend reported it.
void set_minimized(HWND top, bool minimized, bool tell_backend);
// Takes the place and size the backend gave a top-level window (maximised, restored, or sized
// by the window manager) with its WM_MOVE and WM_SIZE of `size_type`; WM_SIZE also when the
// size stays but the window's state changed (`state_changed`).
void follow_native_frame(HWND top, RECT frame, WPARAM size_type, bool state_changed = false);
RECT intersect(const RECT& a, const RECT& b);
bool is_empty(const RECT& r);
bool contains(const RECT& r, POINT p);
RECT offset(RECT r, int dx, int dy);

// [SECTION] Painting (painting.cpp)
void invalidate_client(HWND hwnd, const RECT* rect, bool erase);
HWND next_window_to_paint();
void present(HWND top, RECT surface_area);
void present_all(HWND top);
void paint_now(HWND hwnd);  // WM_PAINT now if the window has an invalid area
// A DC on a top-level window's surface in surface coordinates (the menu bar draws with it);
// closing it presents what it drew.
HDC open_surface_dc(HWND top, POINT origin, RECT clip);
void close_surface_dc(HDC hdc);

// [SECTION] Focus and activation (focus.cpp)
void activate(HWND top, WPARAM how);  // WA_ACTIVE / WA_CLICKACTIVE; nullptr deactivates
void deactivate_all();
void on_window_destroyed_focus(HWND hwnd);

// [SECTION] Caret (caret.cpp): erased while someone draws into the caret's surface.
void caret_before_drawing(HWND top);
void caret_after_drawing(HWND top);
void on_window_destroyed_caret(HWND hwnd);
// On a display the caret blinks: turns it on or off when due; the milliseconds until the next
// change (-1: nothing due). Headless it never blinks, so pictures and tests do not depend on time.
int caret_blink();

// [SECTION] Queue and input (message_queue.cpp, input_events.cpp)
void post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, uint8_t mods, bool input);
// A file dropped on a top-level window: WM_DROPFILES when it accepts files and takes input.
void drop_file(HWND top, const std::string& path);
// Posts the WM_COMMAND of a menu item chosen; dropped if its window is disabled by then.
void post_chosen_command(HWND hwnd, UINT id);
void take_backend_events(int timeout_ms);
// Runs one message through the dialog manager of the innermost modal dialog or dispatches it.
void process_message(MSG* msg);
// A modal loop: runs until *done; on the headless backend calls the idle hook when out of
// input and, without progress, calls `give_up` (the Escape of the loop).
void run_modal_loop(const bool* done, const std::function<void()>& give_up);

// [SECTION] Menus (menu_*.cpp)
void draw_menu_bar(HWND top);
bool menu_is_tracking();
// Takes an input message while a menu is open; true when it was consumed.
bool menu_take_input(const QueuedMessage& qm);
void menu_start_from_keyboard(HWND top, int character);  // 0: Alt or F10 alone
void menu_start_from_mouse(HWND top, POINT screen);
void menu_cancel();
void on_window_destroyed_menu(HWND hwnd);

// [SECTION] Dialogs (dialog_*.cpp)
void register_internal_classes();
void register_menu_popup_class();
std::shared_ptr<DialogState> dialog_state(HWND hwnd);  // nullptr for other windows
void set_dialog_focus(HWND control);  // an edit control gets its whole text selected
// A dialog window (hidden) with its state; children are added by the caller.
HWND create_dialog_frame(const char* caption, DWORD style, RECT screen_rect, HWND owner,
                         std::shared_ptr<DialogState> dialog_state);
// Disables the owner, runs the modal loop until EndDialog, re-enables the owner and destroys
// the dialog; `first` gets the focus when the procedure's WM_INITDIALOG returns TRUE.
int run_modal_dialog(HWND dialog, LPARAM init_param, const std::function<void()>& give_up);

}  // namespace win::user
