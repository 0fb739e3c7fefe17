// Dialogs: windows built from registered templates in dialog units, the modal loop that disables
// the owner, the dialog window procedure and DefDlgProc.
#include <algorithm>
#include <cstring>

#include "gdi/gdi.h"
#include "user/resources.h"
#include "user/user.h"
#include "user/window_store.h"

namespace win {
namespace user {

// The point-to-pixel constants turn a template's font size into a pixel height in set_dialog_font.
inline constexpr const char* kDialogClass = "#32770";
inline constexpr int kScreenDpi = 96, kPointsPerInch = 72;

// Null for an unknown window or a window without dialog state. The shared pointer keeps the state
// alive for callers while messages they send destroy the window.
std::shared_ptr<DialogState> dialog_state(HWND hwnd) {
    HWND__* w = find(hwnd);
    return w ? w->dialog : nullptr;
}

// Brushes handed over by DialogBrushResult; the dialog's BOOL result carries index + 1.
static std::vector<HBRUSH>& brush_results() { return state().dialog_brushes; }

// A result n from 1 to the number of brushes maps to brushes[n - 1]. For example, if
// DialogBrushResult returned 2, the second registered brush is the answer. Any other value is
// passed on as it is.
static LRESULT brush_from_result(BOOL result) {
    auto& brushes = brush_results();
    if (result > 0 && size_t(result) <= brushes.size())
        return reinterpret_cast<LRESULT>(brushes[size_t(result) - 1]);
    return LRESULT(intptr_t(result));
}

// The dialog procedure sees each message first, and a nonzero BOOL means it was handled. Unhandled
// messages go to DefDlgProc.
static LRESULT dialog_window_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<DialogState> st = dialog_state(hwnd);
    if (st && st->proc) {
        BOOL handled = st->proc(hwnd, msg, wParam, lParam);
        if (handled) return msg == WM_CTLCOLOR ? brush_from_result(handled) : LRESULT(handled);
    }
    // The font that set_dialog_font created is owned by the dialog state and is deleted here,
    // once, when the window goes.
    if (msg == WM_NCDESTROY && st) {
        st->ended = true;  // a modal loop ends when its dialog goes away
        if (st->font) DeleteObject(st->font);
        st->font = nullptr;
    }
    // The dialog procedure may have destroyed the window while handling the message.
    return find(hwnd) ? DefDlgProc(hwnd, msg, wParam, lParam) : 0;
}

void register_internal_classes() {
    WNDCLASS wc;
    wc.lpfnWndProc = dialog_window_proc;
    // The class background is stored as a color index plus one, which erase_background turns into
    // a system brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kDialogClass;
    RegisterClass(&wc);
    register_menu_popup_class();
}

HWND create_dialog_frame(const char* caption, DWORD style, RECT r, HWND owner,
                         std::shared_ptr<DialogState> st) {
    // The frame is always a hidden popup. It is shown later by run_modal_dialog, or by
    // CreateDialog when the template asks.
    style = (style | WS_POPUP) & ~(WS_VISIBLE | WS_CHILD);
    HWND dlg = CreateWindow(kDialogClass, caption, style, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, owner, nullptr, GetProgramInstance(), nullptr);
    if (!dlg) return nullptr;
    st->owner = top_level_of(owner);
    find(dlg)->dialog = std::move(st);
    return dlg;
}

// WM_INITDIALOG is passed the first tab stop, and a nonzero answer gives it the focus. initialized
// is set only afterwards, so focus and activation messages during initialization leave the focus
// alone.
static void initialize_dialog(HWND dlg, LPARAM init_param) {
    HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    LRESULT set_focus = send(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), init_param);
    if (auto st = dialog_state(dlg)) st->initialized = true;
    if (set_focus && first && IsWindow(first)) set_dialog_focus(first);
}

// Skips the dialog itself, menu popups, and windows that are already disabled or hidden. Only the
// windows disabled here are recorded, so exactly those are enabled again later.
static void disable_other_windows(HWND dlg, DialogState& st) {
    for (HWND top : state().top_levels) {
        HWND__* w = find(top);
        if (top == dlg || !w || w->popup_menu || (w->style & WS_DISABLED) ||
            !(w->style & WS_VISIBLE))
            continue;
        EnableWindow(top, FALSE);
        st.disabled_windows.push_back(top);
    }
}

// The windows a modal dialog disabled come back, its owner last, so that it is the one
// activated when the dialog closes.
static void enable_disabled_windows(DialogState& st) {
    for (HWND top : st.disabled_windows)
        if (IsWindow(top)) EnableWindow(top, TRUE);
    st.disabled_windows.clear();
    // The owner is enabled again only if it was enabled before this dialog ran. An owner that an
    // outer modal dialog disabled therefore stays disabled.
    if (st.modal && st.owner_was_enabled && st.owner && IsWindow(st.owner))
        EnableWindow(st.owner, TRUE);
}

// Order matters. The owner's enabled state is read before it is disabled, and the dialog is
// activated before the owner loses input. The dialog is shown only if WM_INITDIALOG neither
// destroyed it nor ended it. After the loop the windows are enabled again and the dialog is
// destroyed. The result is still readable because st keeps the state alive.
int run_modal_dialog(HWND dlg, LPARAM init_param, const std::function<void()>& give_up) {
    State& s = state();
    std::shared_ptr<DialogState> st = dialog_state(dlg);
    st->modal = true;
    HWND owner = st->owner;
    s.modal_stack.push_back(dlg);
    st->owner_was_enabled = !owner || IsWindowEnabled(owner);
    activate(dlg, WA_ACTIVE);
    if (owner) EnableWindow(owner, FALSE);
    if (st->task_modal) disable_other_windows(dlg, *st);
    initialize_dialog(dlg, init_param);
    if (IsWindow(dlg) && !st->ended) {
        ShowWindow(dlg, SW_SHOW);
        UpdateWindow(dlg);
    }
    run_modal_loop(&st->ended, give_up);
    enable_disabled_windows(*st);
    std::erase(s.modal_stack, dlg);
    if (IsWindow(dlg)) DestroyWindow(dlg);
    return st->result;
}

// Without a script, a modal dialog ends as Escape would, then as its close command would,
// and at last by force, so nothing waits for a user who is not there.
static void give_up_dialog(HWND dlg) {
    std::shared_ptr<DialogState> st = dialog_state(dlg);
    if (!st) return;
    HWND cancel = GetDlgItem(dlg, IDCANCEL);
    // A disabled Cancel button blocks the Escape step. A dialog without one still gets the
    // IDCANCEL command, with a null control.
    if (!cancel || IsWindowEnabled(cancel))
        send(dlg, WM_COMMAND, MAKEWPARAM(WORD(IDCANCEL), BN_CLICKED),
             reinterpret_cast<LPARAM>(cancel));
    if (!st->ended && IsWindow(dlg)) send(dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (!st->ended) {
        st->ended = true;
        st->result = IDCANCEL;
    }
}

// The template's font and the base units it gives (average character width, cell height).
static void set_dialog_font(const DialogTemplate& t, DialogState* st) {
    HFONT font = nullptr;
    if (t.font_face) {
        LOGFONT lf;
        // Point size is rounded to the nearest pixel at 96 DPI. For example, 8 points gives -(768
        // + 36) / 72 = -11 and 10 points gives -13. The negative height asks for a character
        // height.
        lf.lfHeight = -((t.font_point_size * kScreenDpi + kPointsPerInch / 2) / kPointsPerInch);
        lf.lfWeight = FW_NORMAL;
        std::strncpy(lf.lfFaceName, t.font_face, LF_FACESIZE - 1);
        font = CreateFontIndirect(&lf);
        st->font = font;
    }
    if (!font) font = GetStockObject(DEFAULT_GUI_FONT);
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    // Both base units are at least 1, so every template size maps to a positive scale.
    st->base_x = std::max(1, tm.tmAveCharWidth);
    st->base_y = std::max(1, tm.tmHeight);
}

// Horizontal dialog units are quarters of base_x and vertical ones eighths of base_y. With base_x
// 7 and base_y 16, x 10 and cx 50 give left 17 and right 17 + 87 = 104. The size is scaled on its
// own, so its rounding does not depend on the position.
static RECT to_pixels(const DialogState& st, int x, int y, int cx, int cy) {
    int left = x * st.base_x / 4, top = y * st.base_y / 8;
    return RECT{left, top, left + cx * st.base_x / 4, top + cy * st.base_y / 8};
}

static HWND create_from_template(const DialogTemplate& t, HWND owner, DLGPROC proc) {
    auto st = std::make_shared<DialogState>();
    st->proc = proc;
    set_dialog_font(t, st.get());
    RECT r = to_pixels(*st, t.x, t.y, t.cx, t.cy);
    int width = r.right - r.left, height = r.bottom - r.top;
    POINT at{r.left, r.top};
    // DS_CENTER centers on the screen. Otherwise the template position is read relative to the
    // owner's client area and mapped to screen coordinates, then clamped to be non-negative.
    if (t.style & DS_CENTER) {
        at = POINT{(GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                   (GetSystemMetrics(SM_CYSCREEN) - height) / 2};
    } else if (owner) {
        MapWindowPoints(owner, nullptr, &at, 1);
    }
    at.x = std::max(at.x, 0), at.y = std::max(at.y, 0);
    HFONT font = st->font ? st->font : GetStockObject(DEFAULT_GUI_FONT);
    // The state is moved into the frame, so the controls are placed from this copy of its base
    // units.
    DialogState units = *st;
    HWND dlg = create_dialog_frame(
        t.caption, t.style, RECT{at.x, at.y, at.x + width, at.y + height}, owner, std::move(st));
    if (!dlg) return nullptr;
    send(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    for (const DialogItemTemplate& item : t.items) {
        RECT c = to_pixels(units, item.x, item.y, item.cx, item.cy);
        HWND control =
            CreateWindow(item.class_name, item.text, item.style | WS_CHILD | WS_VISIBLE, c.left,
                         c.top, c.right - c.left, c.bottom - c.top, dlg,
                         reinterpret_cast<HMENU>(intptr_t(item.id)), GetProgramInstance(), nullptr);
        if (control) send(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        // The last item in template order that reports itself as the default push button becomes
        // the dialog's default.
        if (control && (send(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            dialog_state(dlg)->default_id = item.id;
    }
    return dlg;
}

}  // namespace user

using namespace user;

int DialogBox(HINSTANCE instance, const char* template_name, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, template_name, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE, const char* template_name, HWND owner, DLGPROC proc,
                   LPARAM init_param) {
    const DialogTemplate* t = FindDialogResource(template_name);
    // Returns -1 when the template is not registered, before the program has started, or when the
    // frame cannot be created.
    if (!t || !state().started) return -1;
    HWND dlg = create_from_template(*t, owner, proc);
    if (!dlg) return -1;
    return run_modal_dialog(dlg, init_param, [dlg] { give_up_dialog(dlg); });
}

HWND CreateDialog(HINSTANCE, const char* template_name, HWND owner, DLGPROC proc) {
    const DialogTemplate* t = FindDialogResource(template_name);
    if (!t || !state().started) return nullptr;
    HWND dlg = create_from_template(*t, owner, proc);
    if (!dlg) return nullptr;
    // A modeless dialog is shown only if its template has WS_VISIBLE. It returns null if the
    // dialog destroyed itself during WM_INITDIALOG.
    initialize_dialog(dlg, 0);
    if (IsWindow(dlg) && (t->style & WS_VISIBLE)) ShowWindow(dlg, SW_SHOW);
    return IsWindow(dlg) ? dlg : nullptr;
}

BOOL EndDialog(HWND dialog, int result) {
    std::shared_ptr<DialogState> st = dialog_state(dialog);
    if (!st) return FALSE;
    // The modal loop watches ended. run_modal_dialog then destroys the window and returns result.
    st->ended = true;
    st->result = result;
    // The owner comes back first, so the activation goes to it when the dialog closes.
    enable_disabled_windows(*st);
    return TRUE;
}

// Brushes are kept once each, so the same brush always gives the same number. For example, a first
// brush gives 1, a second distinct one gives 2, and the first again gives 1. A null brush gives
// FALSE.
BOOL DialogBrushResult(HBRUSH brush) {
    if (!brush) return FALSE;
    auto& brushes = brush_results();
    auto it = std::find(brushes.begin(), brushes.end(), brush);
    if (it == brushes.end()) it = brushes.insert(brushes.end(), brush);
    return BOOL(it - brushes.begin()) + 1;
}

// The rectangle is read as dialog units and converted with the dialog's base units.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
    std::shared_ptr<DialogState> st = dialog_state(dialog);
    if (!st || !rect) return FALSE;
    *rect =
        to_pixels(*st, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    return TRUE;
}

LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<DialogState> st = dialog_state(hwnd);
    switch (msg) {
    case WM_ACTIVATE:
        if (!st) break;
        // On deactivation, the focused descendant, other than the dialog itself, is saved.
        // Activation falls through so that the saved control, or else the first tab stop, gets the
        // focus back.
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (is_descendant(hwnd, state().focus) && state().focus != hwnd)
                st->saved_focus = state().focus;
            return 0;
        }
        [[fallthrough]];
    case WM_SETFOCUS: {
        // Nothing moves before WM_INITDIALOG has finished.
        if (!st || !st->initialized) return 0;
        HWND target = is_descendant(hwnd, st->saved_focus) && st->saved_focus != hwnd
                          ? st->saved_focus
                          : GetNextDlgTabItem(hwnd, nullptr, FALSE);
        if (target) set_dialog_focus(target);
        return 0;
    }
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            send(hwnd, WM_COMMAND, MAKEWPARAM(WORD(IDCANCEL), BN_CLICKED),
                 reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_ERASEBKGND: {
        HDC hdc = reinterpret_cast<HDC>(wParam);
        CTLCOLOR cc{hwnd, CTLCOLOR_DLG};
        // The brush is asked of the dialog itself with CTLCOLOR_DLG, so its procedure can supply
        // one through DialogBrushResult. If it does not, DefWindowProc gives the button-face
        // brush. Only a null answer falls back to the class background.
        auto brush = reinterpret_cast<HBRUSH>(
            send(hwnd, WM_CTLCOLOR, wParam, reinterpret_cast<LPARAM>(&cc)));
        if (!brush) return DefWindowProc(hwnd, msg, wParam, lParam);
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(hdc, &client, brush);
        return 1;
    }
    case WM_NEXTDLGCTL: {
        // A nonzero LOWORD(lParam) means wParam is the control to focus. Otherwise a nonzero
        // wParam steps backwards from the focus.
        HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                     : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
        if (target) set_dialog_focus(target);
        return 0;
    }
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace win
