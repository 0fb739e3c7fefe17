// Start-up, the main window and the sequence of dialogs.
#include "installer/installer_flow.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "installer/common_look.h"
#include "installer/copy_paths.h"
#include "installer/installer_state.h"
#include "installer/progman_client.h"
#include "installer/progress_bar.h"
#include "installer/progress_dialog.h"
#include "installer/script_reader.h"

namespace installer {

using namespace win;

namespace {

constexpr const char* kMainClass = "TervixInstall";
constexpr UINT kMainClassStyle = 4107;  // redraw on resizing, double clicks, byte-aligned client
constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
// Fails the build if kMainClassStyle no longer equals these four flags.
static_assert((CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_BYTEALIGNCLIENT) == kMainClassStyle);

// Replaces the wait cursor from start-up before the box appears; the box has no owner because the
// main window may not exist yet.
void startup_message(UINT id) {
    char text[kSharedTextSize];
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    MessageBox(nullptr, load_text(id, text), kInstallerTitle, MB_ICONEXCLAMATION);
}

// The script's own directory becomes the current one and the install source directory, so
// that its disks are found from wherever the installer was started.
bool load_install_script() {
    char name[kSharedTextSize];
    // The script's file name itself comes from the string table; an empty path means no script was
    // found.
    const std::string path = locate_script(load_text(kTextScriptName, name));
    if (path.empty()) {
        startup_message(kTextNoScript);
        return false;
    }
    const ScriptImage* script =
        load_script(path.c_str(), install_directories().installation.c_str());
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if (script == nullptr) {
        startup_message(kTextNoMemory);
        return false;
    }
    const std::string dir = directory_part(path);
    // start_installer later records the current directory as the source, so this change decides
    // where files are copied from.
    if (!dir.empty()) ChangeDirectory(dir.c_str());
    return true;
}

// Registers the main window's class once per instance; its background is the blue brush, so
// start_installer must create that brush first.
bool register_main_class(HINSTANCE instance) {
    WNDCLASS wc;
    if (GetClassInfo(instance, kMainClass, &wc)) return true;  // an earlier run made it
    wc = WNDCLASS{};
    wc.style = kMainClassStyle;
    wc.lpfnWndProc = APPWNDPROC;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, "#1");
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = installer_state().blue_brush;
    wc.lpszClassName = kMainClass;
    return RegisterClass(&wc) != 0;
}

void paint_banner(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    SIZE size;
    // With no banner, or one whose size is unknown, only the background brush shows.
    if (installer_state().banner != nullptr && GetBitmapSize(installer_state().banner, &size)) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(memory, installer_state().banner);
        BitBlt(dc, 0, 0, size.cx, size.cy, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
    }
    EndPaint(hwnd, &ps);
}

// Runs from WM_DESTROY and again from end_installer; setting each handle to null after deleting it
// makes the second call do nothing.
void release_main_objects() {
    InstallerState& state = installer_state();
    for (HGDIOBJ* object : {&state.face_brush, &state.blue_brush, &state.banner}) {
        if (*object != nullptr) DeleteObject(*object);
        *object = nullptr;
    }
}

}  // namespace

LRESULT APPWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: paint_banner(hwnd); return 0;
    case WM_CTLCOLOR:
        if (HBRUSH brush = face_colors(wParam, lParam)) return reinterpret_cast<LRESULT>(brush);
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_COMMAND:
        if (LOWORD(wParam) == kExitRequest) on_exit_request();
        return 0;
    case WM_TIMER:
        if (on_terminate_timer(wParam)) return 0;
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_CLOSE:  // closing the screen-wide window asks as Exit does
        post_exit_request();
        return 0;
    case WM_DESTROY:
        release_main_objects();
        // Clearing main_window tells run_dialog_sequence, once the progress dialog returns, that
        // the installation was ended.
        if (installer_state().main_window == hwnd) installer_state().main_window = nullptr;
        PostQuitMessage(0);
        return DefWindowProc(hwnd, message, wParam, lParam);
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// Closes only on OK; returning TRUE from WM_INITDIALOG lets the default focus be set.
BOOL COMPLETIONDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: center_dialog(dialog); return TRUE;
    case WM_CTLCOLOR: return common_colors(wParam, lParam);
    case WM_COMMAND:
        if (LOWORD(wParam) != IDOK) return FALSE;
        EndDialog(dialog, 1);
        return TRUE;
    default: return FALSE;
    }
}

bool start_installer() {
    InstallerState& state = installer_state();
    state.instance = GetProgramInstance();
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // A missing script or a failed load ends start-up before any window or brush exists.
    if (!load_install_script()) return false;

    HDC screen = GetDC(nullptr);
    state.monochrome = GetDeviceCaps(screen, NUMCOLORS) == 2;
    ReleaseDC(nullptr, screen);
    state.face_brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    state.blue_brush = CreateSolidBrush(RGB(0, 0, 255));
    if (!register_main_class(state.instance)) return false;
    // Created with zero size; showing it maximized below makes it cover the screen behind every
    // dialog.
    state.main_window = CreateWindow(kMainClass, kInstallerTitle, WS_POPUP | WS_BORDER, 0, 0, 0, 0,
                                     nullptr, nullptr, state.instance, nullptr);
    if (state.main_window == nullptr) return false;
    state.banner = LoadBitmap(state.instance, "InstallBmp");
    // A missing banner does not end start-up: the beep is the only sign, and paint_banner skips
    // it.
    if (state.banner == nullptr) MessageBeep(0);
    // The terminate timer belongs to this window, so the window must exist before the watch
    // starts.
    watch_for_terminate(state.main_window);
    ShowWindow(state.main_window, SW_SHOWMAXIMIZED);
    UpdateWindow(state.main_window);

    // The progress bar class must exist before dialog #400, which contains one, is opened.
    if (!register_progress_bar_class(state.instance, state.face_brush)) return false;
    set_progress_bar_colors(state.monochrome);
    if (!set_up_dde_window(state.instance)) return false;
    install_directories().source = CurrentDirectory();
    return true;
}

// Repeats the destination dialog until the typed directory passes both checks; Exit there, or any
// result other than 1, returns without copying.
void run_dialog_sequence() {
    InstallerState& state = installer_state();
    for (;;) {
        if (DialogBox(state.instance, "#11", state.main_window, WSINSTALLDLG) != 1) return;
        const std::string& directory = install_directories().installation;
        // A nonzero TextId names the problem; after its message the dialog opens again with the
        // default directory.
        if (const TextId problem = destination_problem(directory)) {
            show_error(problem);
            continue;
        }
        if (space_check_passes(directory.c_str())) break;
        show_error(kTextNoSpace);
    }
    DialogBox(state.instance, "#400", state.main_window, PRODLGPROC);
    if (state.main_window == nullptr) return;  // the exit request ended the installation
    DialogBox(state.instance, "#13", state.main_window, COMPLETIONDLGPROC);
}

void end_installer() {
    InstallerState& state = installer_state();
    if (state.main_window != nullptr) DestroyWindow(state.main_window);
    release_main_objects();
    tear_down_dde_window();
}

// Accepts no arguments or exactly --backend with a name; for example, a single argument prints the
// usage and returns 1.
int installer_main(int argc, char** argv) {
    const char* backend = "sdl";
    if (argc == 3 && std::strcmp(argv[1], "--backend") == 0) {
        backend = argv[2];
    } else if (argc != 1) {
        std::fputs("usage: tervix-install [--backend sdl|headless]\n", stderr);
        return 1;
    }
    if (!InitPlatform(backend)) {
        std::fputs("tervix-install: cannot open a display (is DISPLAY set?)\n", stderr);
        return 1;
    }
    // The string table and templates must be registered before start_installer loads texts, the
    // icon and the banner.
    register_installer_resources();
    const bool started = start_installer();
    if (started) run_dialog_sequence();
    // Runs after a failed start-up too; each handle it releases is checked for null first.
    end_installer();
    ShutdownPlatform();
    return started ? 0 : 1;
}

}  // namespace installer
