// Window classes: registration, look-up by name (case-blind) and the class icon.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "user/user.h"
#include "user/window_store.h"

namespace win {
namespace user {

// Builds the case-blind key for the class map. A null name becomes "" so it never reaches
// std::string, and each char goes through unsigned char so that tolower never sees a negative
// value.
static std::string lower(const char* s) {
    std::string out = s ? s : "";
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// A null name returns nullptr before any look-up. Otherwise the lowered key is used, so "Button",
// "BUTTON" and "button" all find the same record.
const ClassRecord* find_class(const char* name) {
    if (!name) return nullptr;
    auto it = state().classes.find(lower(name));
    return it == state().classes.end() ? nullptr : it->second.get();
}

}  // namespace user

ATOM RegisterClass(const WNDCLASS* wc) {
    // A class with no name, an empty name or no window procedure is refused with 0, which is no
    // atom.
    if (!wc || !wc->lpszClassName || !wc->lpszClassName[0] || !wc->lpfnWndProc) return 0;
    if (wc->cbWndExtra < 0 || wc->cbWndExtra > 1024) return 0;
    auto& classes = user::state().classes;
    std::string key = user::lower(wc->lpszClassName);
    // A second registration under any capitalisation fails, and the first record stays as it was.
    if (classes.count(key)) return 0;  // already registered
    auto record = std::make_unique<user::ClassRecord>();
    record->name = wc->lpszClassName;
    record->wc = *wc;
    if (wc->lpszMenuName) record->menu_name = wc->lpszMenuName;
    // The copied WNDCLASS still points into the caller's strings. Pointing it at the strings the
    // record owns keeps them valid after the caller's buffers are gone.
    record->wc.lpszClassName = record->name.c_str();
    record->wc.lpszMenuName = wc->lpszMenuName ? record->menu_name.c_str() : nullptr;
    classes.emplace(key, std::move(record));
    // The atom is the count of classes in the map after this insertion: with two classes
    // registered, the next one gets 3.
    return ATOM(classes.size());
}

BOOL GetClassInfo(HINSTANCE, const char* class_name, WNDCLASS* wc) {
    const user::ClassRecord* record = user::find_class(class_name);
    if (!record) return FALSE;
    // With a null `wc` the call only reports whether the class exists.
    if (wc) *wc = record->wc;
    return TRUE;
}

int GetClassName(HWND hwnd, char* buffer, int size) {
    HWND__* w = user::find(hwnd);
    if (!w || !w->cls || !buffer || size <= 0) return 0;
    // Copies at most size - 1 chars and always terminates. "button" into a buffer of 4 gives "but"
    // and returns 3.
    int n = std::min<int>(int(w->cls->name.size()), size - 1);
    std::memcpy(buffer, w->cls->name.data(), size_t(n));
    buffer[n] = '\0';
    return n;
}

HICON SetClassIcon(HWND hwnd, HICON icon) {
    HWND__* w = user::find(hwnd);
    if (!w || !w->cls) return nullptr;
    // Classes are shared records; the icon is the one thing programs change, so it is kept
    // beside the class for every window of the class.
    auto* record = const_cast<user::ClassRecord*>(w->cls);
    HICON previous = record->wc.hIcon;
    record->wc.hIcon = icon;
    for (HWND top : user::state().top_levels) {
        HWND__* t = user::find(top);
        // Only top-level windows of this class get their native icon updated; the change to the
        // record is seen by every window that shares it.
        if (t && t->cls == record) user::update_native_icon(top);
    }
    return previous;
}

}  // namespace win
