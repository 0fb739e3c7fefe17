// Menus from the resource registry, and the operations on their items.
#include <cctype>
#include <memory>
#include <unordered_map>

#include "user/menu_store.h"
#include "user/resources.h"
#include "user/user.h"
#include "user/window_store.h"

namespace win {
namespace user {

// The registry of menus, keyed by handle value; it owns each Menu record, so erasing an entry
// frees that record.
static std::unordered_map<uintptr_t, std::unique_ptr<Menu>>& menus() { return state().menus; }

static HMENU new_menu() {
    // A handle is the current value of the menu serial counter, which then advances, so each new
    // menu gets the next number.
    HMENU handle = reinterpret_cast<HMENU>(state().serials.menu++);
    menus().emplace(reinterpret_cast<uintptr_t>(handle), std::make_unique<Menu>());
    return handle;
}

// Returns nullptr for a handle that was never made or has been destroyed, so every caller checks
// the result.
Menu* find_menu(HMENU menu) {
    auto it = menus().find(reinterpret_cast<uintptr_t>(menu));
    return it == menus().end() ? nullptr : it->second.get();
}

// A doubled '&' is a literal ampersand and is skipped, so "&&Save &As" yields 'A'. A trailing lone
// '&' yields 0 because the loop stops one character before the end.
int mnemonic_of(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::toupper(static_cast<unsigned char>(text[i + 1]));
    }
    return 0;
}

bool item_is_selectable(const MenuItem& item) {
    return !(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

// The item named by command (searched through the pop-ups too) or by position.
static MenuItem* find_item(HMENU handle, UINT id_or_position, UINT flags) {
    Menu* menu = find_menu(handle);
    if (!menu) return nullptr;
    // By position, only this menu's own items count; its pop-ups are not entered.
    if (flags & MF_BYPOSITION)
        return id_or_position < menu->items.size() ? &menu->items[id_or_position] : nullptr;
    // By command, the search is depth-first in item order and the first match wins. Pop-up entries
    // and separators never match by id, so an id of 0 on a separator is not found.
    for (MenuItem& item : menu->items) {
        if (!(item.flags & (MF_POPUP | MF_SEPARATOR)) && item.id == id_or_position) return &item;
        if (item.popup)
            if (MenuItem* found = find_item(item.popup, id_or_position, flags)) return found;
    }
    return nullptr;
}

}  // namespace user

using namespace user;

// Builds two levels: a bar whose items are pop-up entries, each holding a newly made menu of
// command items. Returns null when the resource name is not registered.
HMENU LoadMenu(HINSTANCE, const char* name) {
    const MenuTemplate* tmpl = FindMenuResource(name);
    if (!tmpl) return nullptr;
    HMENU bar = new_menu();
    for (const PopupTemplate& p : tmpl->popups) {
        HMENU popup = new_menu();
        for (const MenuItemTemplate& t : p.items) {
            MenuItem item;
            item.text = t.text ? t.text : "";
            item.id = t.id;
            // Only the grey, disabled and check bits of the template are kept.
            item.flags = t.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
            // An item with empty text and id 0 becomes a separator.
            if (item.text.empty() && t.id == 0) item.flags |= MF_SEPARATOR;
            find_menu(popup)->items.push_back(item);
        }
        MenuItem entry;
        entry.text = p.text ? p.text : "";
        entry.flags = MF_POPUP;
        entry.popup = popup;
        find_menu(bar)->items.push_back(entry);
    }
    return bar;
}

HMENU GetMenu(HWND hwnd) {
    HWND__* w = find(hwnd);
    // Only a window without a parent reports a menu.
    return (w && !w->parent) ? w->menu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    HWND__* w = find(hwnd);
    // Child windows and handles not in the registry are refused; a null menu removes the bar.
    if (!w || w->parent || (menu && !find_menu(menu))) return FALSE;
    // The client area changes height only when the window gains or loses a bar. In that case
    // WM_SIZE carries the new client size and the whole client area is invalidated. Swapping one
    // menu for another keeps the size.
    bool height_changes = (w->menu != nullptr) != (menu != nullptr);
    w->menu = menu;
    if (height_changes) {
        SIZE c = client_size(w);
        send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(c.cx), WORD(c.cy)));
        invalidate_client(hwnd, nullptr, true);
    }
    draw_menu_bar(hwnd);
    return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
    if (!find(hwnd)) return FALSE;
    draw_menu_bar(hwnd);
    return TRUE;
}

UINT EnableMenuItem(HMENU menu, UINT id_or_position, UINT flags) {
    MenuItem* item = find_item(menu, id_or_position, flags);
    if (!item) return UINT(-1);
    // Returns the previous grey and disabled bits, or -1 when no item matches. Both bits are
    // replaced by those in flags, so flags with neither bit set enables the item.
    UINT previous = item->flags & (MF_GRAYED | MF_DISABLED);
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

DWORD CheckMenuItem(HMENU menu, UINT id_or_position, UINT flags) {
    MenuItem* item = find_item(menu, id_or_position, flags);
    if (!item) return DWORD(-1);
    // Returns the previous check bit, or -1 when no item matches.
    DWORD previous = item->flags & MF_CHECKED;
    item->flags = (item->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

UINT GetMenuState(HMENU menu, UINT id_or_position, UINT flags) {
    MenuItem* item = find_item(menu, id_or_position, flags);
    return item ? (item->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR))
                : UINT(-1);
}

BOOL DestroyMenu(HMENU menu) {
    Menu* m = find_menu(menu);
    if (!m) return FALSE;
    // Pop-ups are destroyed first. Erasing their entries leaves m valid, because an unordered_map
    // erase touches only the erased element.
    for (MenuItem& item : m->items)
        if (item.popup) DestroyMenu(item.popup);
    menus().erase(reinterpret_cast<uintptr_t>(menu));
    return TRUE;
}

}  // namespace win
