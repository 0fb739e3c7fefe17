#include "frontend/main_window.h"

#include "frontend/commands.h"
#include "frontend/control_table.h"
#include "frontend/file_commands.h"
#include "frontend/focus.h"
#include "frontend/settings_file.h"
#include "frontend/style_update.h"
#include "frontend/window_drawing.h"

namespace frontend {

using namespace win;

namespace {

constexpr std::array<const char*, kStyleCount> kStyleIconNames{"TervixIcon1", "TervixIcon2",
                                                               "TervixIcon3", "TervixIcon4"};
constexpr const char* kHelpFile = "TERVIX.HLP";

// [SECTION] Window creation
LRESULT on_create(HWND hwnd) {
    FrontState& s = front();
    s.main_window = hwnd;
    load_preferences();
    engine::seed_random(s.engine.random, engine::kStartSeed);
    s.status_index = kStatusExit;
    s.settings = engine::Settings{};   // the start values of the style, fields and options
    read_picture_options(s.settings);  // but for those kept from the last run
    show_picture_options();
    create_controls(hwnd);
    show_field_values();
    apply_style_update(s.settings.output_style, style_icon_of(s.settings.output_style));
    s.field_active.fill(true);
    s.focus_holder = control_handle(kExitButton);
    SetFocus(s.focus_holder);
    DragAcceptFiles(hwnd, TRUE);  // a depth picture or a colour file dragged onto the window
    return 0;
}

void on_destroy() {
    FrontState& s = front();
    WinHelp(s.main_window, kHelpFile, HELP_QUIT, 0);
    delete_fonts();
    // The controls are destroyed after this message: their handles stay known, so that their
    // last messages still reach their own procedures.
    s.main_window = nullptr;
    s.menu = nullptr;
    PostQuitMessage(0);
}

// [SECTION] Activation and minimising
void on_activate(WPARAM state) {
    FrontState& s = front();
    if (LOWORD(state) == WA_INACTIVE) {
        // A numeric field gives up the focus now, so its value is read and tested at once.
        if (is_numeric_field(control_of(s.focus_holder))) {
            s.focus_holder = control_handle(kExitButton);
            SetFocus(s.focus_holder);
            s.status_index = kStatusExit;
        }
        return;
    }
    give_focus_to_holder();
    draw_status_line(s.status_index);
}

void on_size(WPARAM kind) {
    if (kind != SIZE_MINIMIZED) return;
    FrontState& s = front();
    s.focus_holder = control_handle(kExitButton);
    SetFocus(s.focus_holder);
    s.status_index = kStatusExit;  // drawn when the window is activated again
}

LRESULT on_control_colour(WPARAM wParam, LPARAM lParam) {
    const auto* info = reinterpret_cast<const CTLCOLOR*>(lParam);
    if (!info || (info->type != CTLCOLOR_EDIT && info->type != CTLCOLOR_BTN &&
                  info->type != CTLCOLOR_STATIC))
        return 0;
    HBRUSH brush = front().face_brush;
    UnrealizeObject(brush);
    SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(brush);
}

void on_drop_files(HDROP drop) {
    const UINT count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::string path(DragQueryFile(drop, i, nullptr, 0), '\0');
        DragQueryFile(drop, i, path.data(), UINT(path.size() + 1));
        take_dropped_file(path);
    }
    DragFinish(drop);
}

}  // namespace

// [SECTION] Start
bool prepare_main_window(HINSTANCE instance) {
    FrontState& s = front();
    // The brush and the icons are made once and serve every main window of the run (the class
    // keeps them), so a fresh record takes them over.
    if (!s.face_brush) {
        s.face_brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        for (size_t i = 0; i < kStyleCount; ++i)
            s.style_icons[i] = LoadIcon(instance, kStyleIconNames[i]);
    }
    FrontState fresh;  // the five options cleared, nothing chosen
    fresh.instance = instance;
    fresh.face_brush = s.face_brush;
    fresh.style_icons = s.style_icons;
    fresh.current_icon = s.style_icons[0];
    s = fresh;

    WNDCLASS wc;
    if (GetClassInfo(instance, kProgramName, &wc)) return wc.lpfnWndProc == main_window_proc;
    wc = WNDCLASS{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = main_window_proc;
    wc.hInstance = instance;
    wc.hIcon = s.current_icon;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = s.face_brush;
    wc.lpszMenuName = kMenuName;
    wc.lpszClassName = kProgramName;
    return RegisterClass(&wc) != 0;
}

void release_program_objects() {
    FrontState& s = front();
    if (s.face_brush) DeleteObject(s.face_brush);
    for (HICON& icon : s.style_icons) {
        if (icon) DestroyIcon(icon);
        icon = nullptr;
    }
    s.face_brush = nullptr;
    s.current_icon = nullptr;
}

RECT main_window_rect(int screen_width, int screen_height, int border_width, int border_height,
                      int caption_height) {
    // 16-bit signed arithmetic, divisions truncating toward zero.
    const int16_t width = int16_t(kClientWidth + 2 * border_width);
    const int16_t height = int16_t(kWindowHeight + caption_height + 2 * border_height);
    const int16_t x = int16_t((screen_width - width) / 2);
    const int16_t y = int16_t(((screen_height - height) / 2) / 2);
    return RECT{x, y, x + width, y + height};
}

HWND create_main_window(int show_command) {
    FrontState& s = front();
    s.screen_width = GetSystemMetrics(SM_CXSCREEN);
    s.screen_height = GetSystemMetrics(SM_CYSCREEN);
    s.border_width = GetSystemMetrics(SM_CXBORDER);
    s.border_height = GetSystemMetrics(SM_CYBORDER);
    s.caption_height = GetSystemMetrics(SM_CYCAPTION);
    const RECT r = main_window_rect(s.screen_width, s.screen_height, s.border_width,
                                    s.border_height, s.caption_height);
    HWND hwnd = CreateWindow(
        kProgramName, kProgramName, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
        r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, s.instance, nullptr);
    if (!hwnd) return nullptr;
    ShowWindow(hwnd, show_command);
    UpdateWindow(hwnd);
    s.menu = GetMenu(hwnd);
    return hwnd;
}

// [SECTION] The window procedure
LRESULT main_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return on_create(hwnd);
    case WM_DESTROY: on_destroy(); return 0;
    case WM_SIZE: on_size(wParam); break;
    case WM_ACTIVATE: on_activate(wParam); return 1;
    case WM_PAINT: paint_main_window(hwnd); break;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_CTLCOLOR: return on_control_colour(wParam, lParam);
    case WM_DROPFILES: on_drop_files(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_COMMAND: {
        LRESULT result = 0;
        if (dispatch_command(LOWORD(wParam), HIWORD(wParam), &result)) return result;
        break;
    }
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace frontend
