// What a window holds: text, styles, ID, extra words, user data, procedure, enabled state.
#include <algorithm>
#include <cstring>

#include "user/user.h"
#include "user/window_store.h"

namespace win {

using namespace user;

BOOL SetWindowText(HWND hwnd, const char* text) {
    if (!find(hwnd)) return FALSE;
    // The text goes through WM_SETTEXT, so the window's procedure decides where it is stored; a
    // control can keep it its own way. Null text is sent as "". The result is TRUE when the
    // procedure returns nonzero.
    return send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // The buffer is emptied first, so an unknown window, or a procedure that writes nothing,
    // leaves an empty string rather than stale bytes.
    buffer[0] = '\0';
    if (!find(hwnd)) return 0;
    return int(send(hwnd, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    return find(hwnd) ? int(send(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

WNDPROC GetWindowProc(HWND hwnd) {
    HWND__* w = find(hwnd);
    return w ? w->proc : nullptr;
}

WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
    HWND__* w = find(hwnd);
    // A null procedure is refused: the old one stays in place and nullptr is returned.
    if (!w || !proc) return nullptr;
    WNDPROC previous = w->proc;
    w->proc = proc;
    return previous;
}

DWORD GetWindowStyle(HWND hwnd) {
    HWND__* w = find(hwnd);
    return w ? w->style : 0;
}

void SetWindowStyle(HWND hwnd, DWORD style) {
    HWND__* w = find(hwnd);
    if (!w) return;
    // Visibility and the child bit change only through ShowWindow / CreateWindow.
    constexpr DWORD kKept = WS_VISIBLE | WS_CHILD;
    // Example: clearing WS_VISIBLE here on a shown window leaves it shown. Every other bit is
    // taken from `style`.
    w->style = (style & ~kKept) | (w->style & kKept);
}

int GetDlgCtrlID(HWND hwnd) {
    HWND__* w = find(hwnd);
    return w ? w->id : 0;
}

WORD GetWindowWord(HWND hwnd, int offset) {
    HWND__* w = find(hwnd);
    // The word is little-endian, with its low byte at `offset`, and both bytes must lie inside
    // extra. With cbWndExtra 4, offsets 0 to 2 are valid. Outside that range the result is 0 and
    // nothing changes.
    if (!w || offset < 0 || size_t(offset) + 2 > w->extra.size()) return 0;
    return WORD(w->extra[size_t(offset)] | (w->extra[size_t(offset) + 1] << 8));
}

WORD SetWindowWord(HWND hwnd, int offset, WORD value) {
    HWND__* w = find(hwnd);
    if (!w || offset < 0 || size_t(offset) + 2 > w->extra.size()) return 0;
    WORD previous = GetWindowWord(hwnd, offset);
    w->extra[size_t(offset)] = BYTE(value & 0xFF);
    w->extra[size_t(offset) + 1] = BYTE(value >> 8);
    return previous;
}

intptr_t GetWindowUserData(HWND hwnd) {
    HWND__* w = find(hwnd);
    return w ? w->user_data : 0;
}

void SetWindowUserData(HWND hwnd, intptr_t value) {
    if (HWND__* w = find(hwnd)) w->user_data = value;
}

BOOL IsWindowEnabled(HWND hwnd) {
    HWND__* w = find(hwnd);
    return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    HWND__* w = find(hwnd);
    if (!w) return FALSE;
    BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    // Asking for the state the window already has returns at once, with no WM_ENABLE and no
    // repaint.
    if (bool(enable) == !was_disabled) return was_disabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        // The focus stays where it is (keys still reach a disabled control), as programs of
        // this kind expect; only a capture ends.
        if (state().capture && is_descendant(hwnd, state().capture)) ReleaseCapture();
    }
    send(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    // The window is looked up again because the WM_ENABLE handler may have destroyed it. Only
    // child windows are repainted, to show their enabled or disabled look.
    if (HWND__* again = find(hwnd); again && again->parent) invalidate_client(hwnd, nullptr, true);
    return was_disabled;
}

}  // namespace win
