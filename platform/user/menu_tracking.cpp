// Working a menu bar with mouse and keyboard: Alt or F10 selects the bar, a mnemonic or a click
// opens a pop-up, arrows move, Enter or a click chooses (WM_COMMAND to the window), Escape
// steps back. While a menu is open it takes all input.
#include <algorithm>
#include <cctype>

#include "user/menu_drawing.h"
#include "user/user.h"
#include "user/window_store.h"

namespace win::user {

namespace {

// The class name of the pop-up windows; register_menu_popup_class registers it with popup_proc.
constexpr const char* kPopupClass = "#32768";

// The one shared tracking record. A non-null owner means a menu is active, and end_tracking resets
// every field.
MenuTracking& tracking() { return state().menu_tracking; }

LRESULT popup_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    MenuTracking& t = tracking();
    // Only the window that is the current pop-up is drawn, with the selected item lit.
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (hwnd == t.popup) draw_popup(dc, t.popup_menu, t.item);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Reports the background as erased, so no separate erase happens before draw_popup.
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

int bar_count() {
    MenuTracking& t = tracking();
    Menu* m = find_menu(t.bar);
    return m ? int(m->items.size()) : 0;
}

int bar_index_at(HWND top, POINT screen) {
    HWND__* w = find(top);
    if (!w || !w->menu) return -1;
    // bar_item_rects are relative to the window's surface. The screen point is therefore shifted
    // by the window's origin, which is brought up to date first.
    sync_origin(w);
    POINT p{screen.x - w->rect.left, screen.y - w->rect.top};
    std::vector<RECT> rects = bar_item_rects(w->menu);
    for (size_t i = 0; i < rects.size(); ++i)
        if (contains(rects[i], p)) return int(i);
    return -1;
}

// -2: outside the pop-up; -1: on it but on no item.
int popup_index_at(POINT screen) {
    MenuTracking& t = tracking();
    RECT r;
    if (!t.popup || !GetWindowRect(t.popup, &r) || !contains(r, screen)) return -2;
    POINT p{screen.x - r.left, screen.y - r.top};
    // Item rectangles are relative to the pop-up window, so the point is shifted by its window
    // rectangle.
    std::vector<RECT> rects = popup_item_rects(t.popup_menu, nullptr);
    for (size_t i = 0; i < rects.size(); ++i)
        if (contains(rects[i], p)) return int(i);
    return -1;
}

const MenuItem* popup_item(int index) {
    MenuTracking& t = tracking();
    Menu* m = find_menu(t.popup_menu);
    // Returns null for -1 or any index past the end.
    return (m && index >= 0 && size_t(index) < m->items.size()) ? &m->items[size_t(index)]
                                                                : nullptr;
}

void repaint_popup() {
    MenuTracking& t = tracking();
    if (!t.popup) return;
    // Invalidates without erasing, then paints at once so the new selection shows immediately.
    InvalidateRect(t.popup, nullptr, FALSE);
    UpdateWindow(t.popup);
}

void select_item(int index) {
    MenuTracking& t = tracking();
    // Re-selecting the lit item causes no repaint.
    if (index == t.item) return;
    t.item = index;
    repaint_popup();
}

// The next item that is not a separator, stepping from the current one (wrapping).
void step_item(int direction) {
    MenuTracking& t = tracking();
    Menu* m = find_menu(t.popup_menu);
    if (!m || m->items.empty()) return;
    int n = int(m->items.size());
    // With nothing selected, a downward step starts from -1 and lands on item 0, and an upward
    // step starts from n and lands on n-1.
    int at = t.item < 0 ? (direction > 0 ? -1 : n) : t.item;
    for (int k = 1; k <= n; ++k) {
        // The double modulo keeps negative values in range: with n=4, at=0 and direction -1,
        // (-1%4+4)%4 gives 3. After n steps that find only separators, nothing is selected. Greyed
        // items are not skipped.
        int i = ((at + direction * k) % n + n) % n;
        if (!(m->items[size_t(i)].flags & MF_SEPARATOR)) {
            select_item(i);
            return;
        }
    }
}

void close_popup() {
    MenuTracking& t = tracking();
    // The fields are cleared before DestroyWindow, so popup_proc and any other code run during
    // destruction find no open pop-up.
    HWND popup = t.popup;
    t.popup = nullptr;
    t.popup_menu = nullptr;
    t.item = -1;
    if (popup) DestroyWindow(popup);
}

void open_popup(bool select_first) {
    MenuTracking& t = tracking();
    close_popup();
    Menu* bar = find_menu(t.bar);
    if (!bar || t.bar_index < 0 || t.bar_index >= int(bar->items.size())) return;
    HMENU popup = bar->items[size_t(t.bar_index)].popup;
    if (!popup) return;
    // The owner gets the pop-up handle and the bar index before the pop-up is measured, so it can
    // enable or check items first. Its handler may destroy the owner or end tracking, hence the
    // check that follows.
    send(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
         MAKELPARAM(WORD(t.bar_index), 0));
    if (!t.owner || !find(t.owner)) return;
    SIZE size;
    popup_item_rects(popup, &size);
    RECT owner_rect;
    GetWindowRect(t.owner, &owner_rect);
    RECT item = bar_item_rects(t.bar)[size_t(t.bar_index)];
    // The pop-up opens below the bar at its title's left edge. It is shifted left to fit the
    // screen width but never past 0: with an 800-wide screen and a 200-wide pop-up, x=700 becomes
    // 600.
    int x = owner_rect.left + item.left, y = owner_rect.top + kMenuBarHeight;
    x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - size.cx));
    HWND window = CreateWindow(kPopupClass, "", WS_POPUP, x, y, size.cx, size.cy, t.owner, nullptr,
                               GetProgramInstance(), nullptr);
    if (!window) return;
    find(window)->popup_menu = true;
    t.popup = window;
    t.popup_menu = popup;
    t.item = -1;
    if (select_first) step_item(1);
    // Shows without activating, so the owner keeps activation.
    ShowWindow(window, SW_SHOWNA);
    UpdateWindow(window);
}

void select_bar(int index, bool open, bool select_first) {
    MenuTracking& t = tracking();
    close_popup();
    t.opened_by_hover = false;
    t.bar_index = index;
    // The bar is redrawn with the new title lit before any pop-up opens.
    draw_menu_bar_items(t.owner, t.bar, t.bar_index);
    if (open) open_popup(select_first);
}

void start(HWND top, int index, bool open, bool select_first) {
    MenuTracking& t = tracking();
    // Only the first call sets up the owner and the bar, drops mouse capture and sends
    // WM_INITMENU. Later calls just move the selection. If the handler destroyed the window or
    // ended tracking, nothing is opened.
    if (!t.owner) {
        t.owner = top;
        t.bar = find(top)->menu;
        ReleaseCapture();
        send(top, WM_INITMENU, reinterpret_cast<WPARAM>(t.bar), 0);
        if (!find(top) || !t.owner) return;
    }
    select_bar(index, open, select_first);
}

void end_tracking() {
    // The owner is saved before the reset. Once owner is null, draw_menu_bar draws the bar with no
    // title lit.
    HWND owner = tracking().owner;
    close_popup();
    tracking() = MenuTracking{};
    if (owner) draw_menu_bar(owner);
}

void choose(int index) {
    MenuTracking& t = tracking();
    const MenuItem* item = popup_item(index);
    // Separators, greyed or disabled items and bad indexes are ignored while the menu stays open.
    if (!item || !item_is_selectable(*item)) return;
    // The id and owner are copied out because end_tracking resets the record. The command is
    // posted only after the menu has closed.
    UINT id = item->id;
    HWND owner = t.owner;
    end_tracking();
    post_chosen_command(owner, id);
}

int bar_index_by_mnemonic(int letter) {
    MenuTracking& t = tracking();
    Menu* m = find_menu(t.bar);
    // The first title whose mnemonic matches wins; -1 when none does.
    for (size_t i = 0; m && i < m->items.size(); ++i)
        if (mnemonic_of(m->items[i].text) == letter) return int(i);
    return -1;
}

void press_letter(int letter) {
    MenuTracking& t = tracking();
    // With a pop-up open, only its items are searched. The first match is chosen, or beeps if it
    // cannot be chosen, and a miss beeps without searching the bar. With no pop-up, a title's
    // mnemonic opens that menu with its first item lit.
    if (t.popup) {
        Menu* m = find_menu(t.popup_menu);
        for (size_t i = 0; m && i < m->items.size(); ++i) {
            if (mnemonic_of(m->items[i].text) != letter) continue;
            if (item_is_selectable(m->items[i]))
                choose(int(i));
            else
                MessageBeep(0);
            return;
        }
    } else if (int index = bar_index_by_mnemonic(letter); index >= 0) {
        select_bar(index, true, true);
        return;
    }
    MessageBeep(0);
}

void press_key(int key, int ch) {
    MenuTracking& t = tracking();
    int n = bar_count();
    switch (key) {
    case VK_MENU: return;  // its release ends the menu
    case VK_F10: end_tracking(); return;
    case VK_ESCAPE:
        // Escape first closes only the pop-up and keeps the title lit; a second Escape ends
        // tracking.
        if (t.popup) {
            close_popup();
            draw_menu_bar_items(t.owner, t.bar, t.bar_index);
        } else {
            end_tracking();
        }
        return;
    case VK_LEFT:
    case VK_RIGHT:
        if (n > 0)
            select_bar((t.bar_index + (key == VK_LEFT ? n - 1 : 1)) % n, t.popup != nullptr, true);
        return;
    case VK_DOWN:
    case VK_UP:
        if (!t.popup)
            open_popup(true);
        else
            step_item(key == VK_DOWN ? 1 : -1);
        return;
    case VK_RETURN:
        if (!t.popup)
            open_popup(true);
        else
            choose(t.item);
        return;
    default: break;
    }
    // The character carried in the key message is used when there is one, upper-cased; otherwise a
    // letter or digit key code below 0x80.
    int letter = ch ? std::toupper(ch) : ((std::isalnum(key) && key < 0x80) ? key : 0);
    if (letter) press_letter(letter);
}

void mouse_down(POINT screen) {
    MenuTracking& t = tracking();
    int item = popup_index_at(screen);
    // -1 or above means the point is on the pop-up, including its gaps and borders, so the click
    // only changes the lit item.
    if (item >= -1) {
        select_item(item);
        return;
    }
    int bar = bar_index_at(t.owner, screen);
    if (bar < 0 || (bar == t.bar_index && t.popup && !t.opened_by_hover)) {
        // A click elsewhere, or a second click on the open menu's title, closes the menu and
        // goes no further.
        end_tracking();
    } else {
        // The pointer on its way to another title has already opened that menu; the click
        // that follows keeps it open.
        if (bar != t.bar_index || !t.popup)
            select_bar(bar, true, false);
        else
            t.opened_by_hover = false;
    }
}

void mouse_move(POINT screen) {
    MenuTracking& t = tracking();
    int item = popup_index_at(screen);
    if (item >= -1) {
        const MenuItem* it = popup_item(item);
        // Over a separator or a gap, nothing is lit.
        select_item(it && !(it->flags & MF_SEPARATOR) ? item : -1);
        return;
    }
    int bar = bar_index_at(t.owner, screen);
    // The pointer switches titles only while a pop-up is open. The flag tells the next mouse_down
    // that this menu opened on hover.
    if (bar >= 0 && bar != t.bar_index && t.popup) {
        select_bar(bar, true, false);
        t.opened_by_hover = true;
    }
}

}  // namespace

void register_menu_popup_class() {
    WNDCLASS wc;
    wc.lpfnWndProc = popup_proc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kPopupClass;
    RegisterClass(&wc);
}

bool menu_is_tracking() { return tracking().owner != nullptr; }

void draw_menu_bar(HWND top) {
    MenuTracking& t = tracking();
    HWND__* w = find(top);
    if (!w || w->parent || !w->menu) return;
    // Only the window being tracked has a lit title.
    draw_menu_bar_items(top, w->menu, t.owner == top ? t.bar_index : -1);
}

void menu_start_from_keyboard(HWND top, int ch) {
    MenuTracking& t = tracking();
    HWND__* w = find(top);
    Menu* bar = w ? find_menu(w->menu) : nullptr;
    if (!bar || bar->items.empty() || menu_is_tracking()) {
        if (ch) MessageBeep(0);
        return;
    }
    // A character of 0 means Alt or F10 alone: the first title is lit but nothing is opened.
    if (!ch) {
        start(top, 0, false, false);
        return;
    }
    // bar_index_by_mnemonic reads t.bar, so the window's menu is set there just for the search and
    // cleared again. start sets it properly.
    t.bar = w->menu;
    int index = bar_index_by_mnemonic(std::toupper(ch & 0xFF));
    t.bar = nullptr;
    if (index < 0) {
        MessageBeep(0);
        return;
    }
    start(top, index, true, true);
}

void menu_start_from_mouse(HWND top, POINT screen) {
    if (menu_is_tracking()) return;
    int index = bar_index_at(top, screen);
    // A click on a title opens its menu with no item lit.
    if (index >= 0) start(top, index, true, false);
}

void menu_cancel() {
    if (menu_is_tracking()) end_tracking();
}

bool menu_take_input(const QueuedMessage& qm) {
    const MSG& m = qm.msg;
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // The typed character sits in the lParam bits at kKeyCharShift.
        press_key(int(m.wParam), int((uintptr_t(m.lParam) >> kKeyCharShift) & 0xFF));
        break;
    case WM_SYSKEYUP:
        // Releasing Alt with kAltTapFlag set is what ends tracking, since the Alt press itself is
        // ignored.
        if (m.wParam == WPARAM(VK_MENU) && (m.lParam & kAltTapFlag)) end_tracking();
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN_BAR: mouse_down(m.pt); break;
    case WM_LBUTTONUP:
        // Releasing the button over an item chooses it, so press, drag and release works. A
        // release off the items does nothing.
        if (int item = popup_index_at(m.pt); item >= 0) choose(item);
        break;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE_BAR: mouse_move(m.pt); break;
    default: break;
    }
    // Every message counts as taken, so take_next drops all input while a menu is tracked.
    return true;
}

void on_window_destroyed_menu(HWND hwnd) {
    MenuTracking& t = tracking();
    if (t.owner == hwnd) end_tracking();
    HWND__* w = find(hwnd);
    // The destroyed top-level window's menu and all its pop-ups are freed, and the field is
    // cleared.
    if (w && !w->parent && w->menu) {
        DestroyMenu(w->menu);
        w->menu = nullptr;
    }
}

}  // namespace win::user
