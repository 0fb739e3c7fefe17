// The dialog manager's keys: Tab and Shift+Tab over tab stops, arrows within a group, Enter for
// the default button, Escape for IDCANCEL, and mnemonics, each unless the control asks for the
// key itself (WM_GETDLGCODE).
#include <algorithm>
#include <cctype>

#include "user/menu_store.h"
#include "user/user.h"
#include "user/window_store.h"

namespace win {
namespace user {

static LRESULT dlg_code(HWND control, const MSG* msg = nullptr) {
    return send(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

// A push button with the focus looks like the default one (and is what Enter presses); when
// the focus leaves the push buttons, the dialog's own default comes back.
static void move_default_look(HWND dlg, HWND focus) {
    std::shared_ptr<DialogState> st = dialog_state(dlg);
    if (!st) return;
    const bool push = dlg_code(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
    HWND wanted = push ? focus : GetDlgItem(dlg, st->default_id);
    std::vector<HWND> children = find(dlg)->children;
    for (HWND child : children) {
        LRESULT code = dlg_code(child);
        if ((code & DLGC_DEFPUSHBUTTON) && child != wanted)
            send(child, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        else if ((code & DLGC_UNDEFPUSHBUTTON) && child == wanted)
            send(child, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
}

void set_dialog_focus(HWND control) {
    SetFocus(control);
    if (!IsWindow(control)) return;
    if (HWND__* c = find(control); c && c->parent) move_default_look(c->parent, control);
    if (dlg_code(control) & DLGC_HASSETSEL) send(control, EM_SETSEL, 0, -1);
}

// The dialog's direct child that holds `hwnd` (a combo box's edit belongs to the combo box).
static HWND direct_child(HWND dlg, HWND hwnd) {
    for (HWND__* w = find(hwnd); w; w = find(w->parent))
        if (w->parent == dlg) return w->handle;
    return nullptr;
}

// Shown (its own style: the dialog itself may still be hidden) and enabled.
static bool usable(HWND control) {
    return (GetWindowStyle(control) & WS_VISIBLE) && IsWindowEnabled(control);
}

// Steps cyclically from `from` (exclusive) through `items` to the first that `ok` accepts.
template <typename Ok>
static HWND step(const std::vector<HWND>& items, HWND from, bool backwards, Ok ok) {
    if (items.empty()) return nullptr;
    auto n = std::ptrdiff_t(items.size());
    auto at = std::find(items.begin(), items.end(), from) - items.begin();
    if (at == n) at = backwards ? 0 : n - 1;  // not found: start at the natural end
    for (std::ptrdiff_t k = 1; k <= n; ++k) {
        HWND candidate = items[size_t(((at + (backwards ? -k : k)) % n + n) % n)];
        if (ok(candidate)) return candidate;
    }
    return nullptr;
}

static void click_control(HWND control) {
    send(control, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    send(control, WM_LBUTTONUP, 0, 0);
}

static void move_in_group(HWND dlg, HWND control, bool backwards) {
    HWND__* d = find(dlg);
    const std::vector<HWND>& all = d->children;
    auto at = std::find(all.begin(), all.end(), control);
    if (at == all.end()) return;
    auto first = at;
    while (first != all.begin() && !(GetWindowStyle(*first) & WS_GROUP)) --first;
    auto last = at + 1;
    while (last != all.end() && !(GetWindowStyle(*last) & WS_GROUP)) ++last;
    std::vector<HWND> group(first, last);
    HWND next = step(group, control, backwards, usable);
    if (!next || next == control) return;
    set_dialog_focus(next);
    if (dlg_code(next) & DLGC_RADIOBUTTON) click_control(next);
}

static void send_command(HWND dlg, int id, HWND control) {
    if (control && !IsWindowEnabled(control)) {
        MessageBeep(0);
        return;
    }
    send(dlg, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

static void press_default(HWND dlg) {
    HWND focus = direct_child(dlg, state().focus);
    if (focus && (dlg_code(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        send_command(dlg, GetDlgCtrlID(focus), focus);
        return;
    }
    // A click may have moved the focus past the dialog manager: a push button that had it keeps
    // the default look until here, and the dialog's own default takes it back.
    if (focus) move_default_look(dlg, focus);
    std::vector<HWND> children = find(dlg)->children;
    for (HWND child : children)
        if (IsWindow(child) && (dlg_code(child) & DLGC_DEFPUSHBUTTON)) {
            send_command(dlg, GetDlgCtrlID(child), child);
            return;
        }
    send_command(dlg, IDOK, GetDlgItem(dlg, IDOK));
}

// A control whose label carries the mnemonic: buttons are clicked, a label or group box sends
// the focus to the next control that takes it.
static bool press_mnemonic(HWND dlg, int ch) {
    int wanted = std::toupper(ch & 0xFF);
    if (!wanted) return false;
    std::vector<HWND> children = find(dlg)->children;
    HWND from = direct_child(dlg, state().focus);
    HWND hit = step(children, from, false, [&](HWND c) {
        if (!(GetWindowStyle(c) & WS_VISIBLE)) return false;
        LRESULT code = dlg_code(c);
        if (!(code & (DLGC_BUTTON | DLGC_STATIC | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON |
                      DLGC_RADIOBUTTON)))
            return false;
        if ((code & DLGC_STATIC) && (GetWindowStyle(c) & SS_NOPREFIX)) return false;
        return mnemonic_of(find(c)->text) == wanted;
    });
    if (!hit) return false;
    bool label =
        (dlg_code(hit) & DLGC_STATIC) || (GetWindowStyle(hit) & BS_TYPEMASK) == BS_GROUPBOX;
    if (label) {
        HWND next = step(children, hit, false, [](HWND c) {
            return usable(c) && !(dlg_code(c) & DLGC_STATIC) &&
                   (GetWindowStyle(c) & BS_TYPEMASK) != BS_GROUPBOX;
        });
        if (next) set_dialog_focus(next);
        return true;
    }
    if (!IsWindowEnabled(hit)) return false;
    if (dlg_code(hit) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
        send_command(dlg, GetDlgCtrlID(hit), hit);  // a push button acts without moving the focus
    else {
        set_dialog_focus(hit);
        click_control(hit);
    }
    return true;
}

static bool handle_key(HWND dlg, MSG* msg) {
    HWND target = msg->hwnd;
    LRESULT code = dlg_code(target, msg);
    if (code & DLGC_WANTALLKEYS) return false;
    switch (int(msg->wParam)) {
    case VK_TAB:
        if (code & DLGC_WANTTAB) return false;
        if (HWND next = GetNextDlgTabItem(dlg, state().focus, GetKeyState(VK_SHIFT) < 0))
            set_dialog_focus(next);
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if (code & DLGC_WANTARROWS) return false;
        if (HWND child = direct_child(dlg, target))
            move_in_group(dlg, child,
                          msg->wParam == WPARAM(VK_LEFT) || msg->wParam == WPARAM(VK_UP));
        return true;
    case VK_RETURN: press_default(dlg); return true;
    case VK_ESCAPE: send_command(dlg, IDCANCEL, GetDlgItem(dlg, IDCANCEL)); return true;
    default: return false;
    }
}

}  // namespace user

using namespace user;

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !find(dialog) || !is_descendant(dialog, msg->hwnd)) return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
        if (handle_key(dialog, msg)) return TRUE;
        break;
    case WM_CHAR: {
        int ch = int(msg->wParam);
        if (dlg_code(msg->hwnd, msg) & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) break;
        if (ch == '\t' || ch == '\r' || ch == 27) return TRUE;  // handled as keys
        if (press_mnemonic(dialog, ch)) return TRUE;
        break;
    }
    case WM_SYSCHAR:
        if (press_mnemonic(dialog, int(msg->wParam))) return TRUE;
        break;
    default: break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    HWND__* d = find(dialog);
    if (!d) return nullptr;
    std::vector<HWND> children = d->children;
    HWND from = direct_child(dialog, control);
    return step(children, from, previous != FALSE,
                [](HWND c) { return (GetWindowStyle(c) & WS_TABSTOP) && usable(c); });
}

}  // namespace win
