// DefWindowProc: what a window does with the messages its own procedure leaves alone.
#include <algorithm>
#include <cstring>

#include "gdi/gdi.h"
#include "user/user.h"
#include "user/window_store.h"

namespace win {

using namespace user;

// Edit and list box controls get the window text and background colors; every other type, and a
// null CTLCOLOR, gets the button-face pair. The colors are set on hdc, and the matching system
// brush is returned as the WM_CTLCOLOR result.
static LRESULT default_control_color(HDC hdc, const CTLCOLOR* cc) {
    bool white = cc && (cc->type == CTLCOLOR_EDIT || cc->type == CTLCOLOR_LISTBOX);
    SetTextColor(hdc, GetSysColor(white ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(hdc, GetSysColor(white ? COLOR_WINDOW : COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(white ? COLOR_WINDOW : COLOR_BTNFACE));
}

// Fills the client area with the class background brush and returns 1, or returns 0 when the class
// has no brush, so nothing was erased.
static LRESULT erase_background(HWND hwnd, HDC hdc) {
    HWND__* w = find(hwnd);
    HBRUSH brush = w->cls ? w->cls->wc.hbrBackground : nullptr;
    auto value = reinterpret_cast<uintptr_t>(brush);
    // A class background of 1 to 21 is a system color index plus one, so a class registered with
    // COLOR_BTNFACE + 1 fills with GetSysColorBrush(COLOR_BTNFACE).
    if (value >= 1 && value <= 21) brush = GetSysColorBrush(int(value) - 1);  // COLOR_xxx + 1
    if (!brush) return 0;
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(hdc, &client, brush);
    return 1;
}

static LRESULT system_command(HWND hwnd, WPARAM command, LPARAM lParam) {
    // The low four bits are dropped before matching, so a command carrying them still selects its
    // case.
    switch (command & 0xFFF0) {
    case SC_CLOSE: return send(hwnd, WM_CLOSE, 0, 0);
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
    // lParam is the menu letter from Alt with a letter, or 0 for F10 and an Alt tap, as frame_key
    // sends it.
    case SC_KEYMENU: menu_start_from_keyboard(hwnd, int(lParam)); return 0;
    default: return 0;
    }
}

// Copies at most size - 1 characters, always terminates, and returns the count copied rather than
// the full length: "Hello" with size 4 gives "Hel" and 3. A null buffer or a size of 0 or less
// copies nothing.
static LRESULT copy_text(const HWND__* w, int size, char* buffer) {
    if (!buffer || size <= 0) return 0;
    int n = std::min<int>(int(w->text.size()), size - 1);
    std::memcpy(buffer, w->text.data(), size_t(n));
    buffer[n] = '\0';
    return n;
}

// Keys that work the window's frame: Alt+F4 closes it, F10, a tap of Alt or Alt with a letter
// opens its menu.
static void frame_key(HWND hwnd, UINT msg, WPARAM key, LPARAM lParam) {
    // Frame keys act on the top-level window, so they work while a child holds the focus.
    HWND top = top_level_of(hwnd);
    if (msg == WM_SYSKEYDOWN && key == WPARAM(VK_F4) && (lParam & kAltDownFlag))
        send(top, WM_SYSCOMMAND, SC_CLOSE, 0);
    else if ((msg == WM_SYSKEYDOWN && key == WPARAM(VK_F10)) ||
             (msg == WM_SYSKEYUP && key == WPARAM(VK_MENU) && (lParam & kAltTapFlag)))
        send(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
    else if (msg == WM_SYSCHAR && (lParam & kAltDownFlag))
        send(top, WM_SYSCOMMAND, SC_KEYMENU, LPARAM(key));
}

// The parent may set the cursor for its children; otherwise the class cursor.
static LRESULT set_class_cursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // Any nonzero answer from the parent ends the lookup. The window is looked up again afterwards
    // because the parent's handler may have destroyed it.
    HWND__* w = find(hwnd);
    if (w->parent && send(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
    if (!find(hwnd) || !w->cls || !w->cls->wc.hCursor) return FALSE;
    SetCursor(w->cls->wc.hCursor);
    return TRUE;
}

// The paint cycle runs with nothing drawn, so the pending paint is consumed even when the
// procedure ignores WM_PAINT.
static void validate(HWND hwnd) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND__* w = find(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        // Only a top-level window with a native window passes its text to the backend as the
        // title. Children just store it, and a null lParam clears it.
        if (!w->parent && w->native) state().backend->set_title(w->native, w->text);
        return TRUE;
    case WM_GETTEXT: return copy_text(w, int(wParam), reinterpret_cast<char*>(lParam));
    case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
    case WM_PAINT: validate(hwnd); return 0;
    case WM_ERASEBKGND: return erase_background(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_CTLCOLOR:
        return default_control_color(reinterpret_cast<HDC>(wParam),
                                     reinterpret_cast<const CTLCOLOR*>(lParam));
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
        // Children pass system commands to their top-level window, and only that window acts on
        // them.
        return w->parent ? send(top_level_of(hwnd), msg, wParam, lParam)
                         : system_command(hwnd, wParam, lParam);
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR: frame_key(hwnd, msg, wParam, lParam); return 0;
    case WM_ACTIVATE:
        // The window takes the focus only on activation while not minimized, and only if the focus
        // is not already inside it, so a focused child keeps it.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && !is_descendant(hwnd, state().focus))
            SetFocus(hwnd);
        return 0;
    case WM_SETCURSOR: return set_class_cursor(hwnd, wParam, lParam);
    case WM_NCLBUTTONDOWN_BAR:
        menu_start_from_mouse(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    // Wheel messages move up the parent chain until a procedure handles one. At a top-level window
    // they end with 0.
    case WM_MOUSEWHEEL: return w->parent ? send(w->parent, msg, wParam, lParam) : 0;
    case WM_CANCELMODE:
        // Capture is released only when this window holds it.
        if (state().capture == hwnd) ReleaseCapture();
        return 0;
    default: return 0;
    }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A null procedure answers 0.
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

}  // namespace win
