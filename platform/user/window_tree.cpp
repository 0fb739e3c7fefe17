// Windows as records: creation, destruction, the parent/child/owner tree and look-ups.
#include <algorithm>
#include <cstring>

#include "gdi/gdi.h"
#include "user/user.h"
#include "user/window_store.h"

namespace win {
namespace user {

// Never destroyed: what a program still holds when it ends without ShutdownPlatform (the
// system colour brushes, its windows) stays reachable, so the leak check at exit sees only
// what was really lost.
State& state() {
    // Made on the first call, so it exists before any caller's first use, whatever order other
    // files' statics start in.
    static State* s = new State;
    return *s;
}

// Handles are the keys of the windows map, and new_handle only counts up, so a handle whose record
// was erased finds nothing rather than another window.
HWND__* find(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto& windows = state().windows;
    auto it = windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == windows.end() ? nullptr : it->second.get();
}

// Follows parent links only, not owners: a button in a dialog gives the dialog, and an owned
// pop-up gives itself. An unknown handle gives nullptr.
HWND top_level_of(HWND hwnd) {
    HWND__* w = find(hwnd);
    while (w && w->parent) w = find(w->parent);
    return w ? w->handle : nullptr;
}

// Starts at hwnd itself, so a window counts as its own descendant; an ancestor of nullptr never
// matches, because every stored handle is non-zero.
bool is_descendant(HWND ancestor, HWND hwnd) {
    for (HWND__* w = find(hwnd); w; w = find(w->parent))
        if (w->handle == ancestor) return true;
    return false;
}

// Walks up to the top-level window. Only that last record is tested for minimised, because
// minimized is kept on top-level windows. A shown child inside a hidden parent gives false.
bool effectively_visible(HWND hwnd) {
    HWND__* w = find(hwnd);
    if (!w) return false;
    for (; w; w = find(w->parent)) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (!w->parent && w->minimized) return false;
    }
    return true;
}

// Calls the procedure directly, without queuing. A missing window or procedure gives 0, and the
// handler may destroy the window, so callers look the record up again afterwards.
LRESULT send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND__* w = find(hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, msg, wParam, lParam);
}

// An owned pop-up without caption (a drop-down list) works beside its owner's window. A
// caption takes both of its bits: a plain border, as a drop-down list has, is no caption.
static bool is_borderless_popup(DWORD style, HWND owner, const ClassRecord* cls) {
    // WS_CAPTION is WS_BORDER | WS_DLGFRAME. For example, WS_POPUP | WS_BORDER with an owner masks
    // to 0x00800000, which differs from 0x00C00000, so it counts as caption-less. A window of
    // class "#32770" never counts, even without a caption.
    return (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION && owner &&
           cls->name != "#32770";
}

bool takes_activation(const HWND__* w) {
    // Children, menu pop-ups and caption-less owned pop-ups are left out; the window manager
    // passes activation over them.
    return w && !w->parent && !w->popup_menu && !is_borderless_popup(w->style, w->owner, w->cls);
}

void update_native_icon(HWND top) {
    HWND__* w = find(top);
    // Returns without a change when there is no backend window, no class icon or no backend.
    if (!w || !w->native || !w->cls || !w->cls->wc.hIcon || !state().backend) return;
    // Draw the icon over black and over white: pixels that differ are transparent.
    constexpr int kSide = 32;
    gdi::Surface over_black, over_white;
    over_black.resize(kSide, kSide, 0x000000);
    over_white.resize(kSide, kSide, 0xFFFFFF);
    for (gdi::Surface* s : {&over_black, &over_white}) {
        HDC dc = gdi::create_dc(s, POINT{0, 0}, RECT{0, 0, kSide, kSide});
        DrawIcon(dc, 0, 0, w->cls->wc.hIcon);
        gdi::destroy_dc(dc);
    }
    std::vector<uint32_t> argb(size_t(kSide) * kSide);
    // A pixel the icon drew reads the same over both backgrounds and becomes opaque: drawn red
    // 0xFF0000 gives 0xFFFF0000. An untouched pixel reads 0x000000 over black and 0xFFFFFF over
    // white, and becomes 0.
    for (size_t i = 0; i < argb.size(); ++i) {
        uint32_t b = over_black.pixels[i], wh = over_white.pixels[i];
        argb[i] = (b == wh) ? (0xFF000000u | b) : 0u;
    }
    state().backend->set_icon(w->native, argb.data());
}

static HWND new_handle() { return reinterpret_cast<HWND>(state().serials.window++); }

// Erases children before their parent, so the parent record stays valid while the recursion walks
// its list. No messages are sent here, and only top-level windows have a backend window to free.
static void destroy_records(HWND hwnd) {
    HWND__* w = find(hwnd);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) destroy_records(child);
    if (w->native && state().backend) state().backend->destroy_window(w->native);
    state().windows.erase(reinterpret_cast<uintptr_t>(hwnd));
}

// WM_DESTROY goes to a window before its children, and WM_NCDESTROY after all of theirs. Marking
// each child as destroying makes a DestroyWindow on it from inside a handler return FALSE.
static void send_destroy(HWND hwnd) {
    send(hwnd, WM_DESTROY, 0, 0);
    HWND__* w = find(hwnd);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) {
        if (HWND__* c = find(child)) c->destroying = true;
        send_destroy(child);
    }
    send(hwnd, WM_NCDESTROY, 0, 0);
}

// A negative side becomes 0 and an oversized one becomes 8192; for example, (-10, 10000) gives (0,
// 8192).
static void clamp_size(int* width, int* height) {
    *width = std::clamp(*width, 0, kMaxWindowSide);
    *height = std::clamp(*height, 0, kMaxWindowSide);
}

// A new window's record, not yet in the store.
static std::unique_ptr<HWND__> new_record(const ClassRecord* cls, const char* window_name,
                                          DWORD style, RECT rect) {
    auto w = std::make_unique<HWND__>();
    w->handle = new_handle();
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    // Created hidden; show_created sets WS_VISIBLE later from the caller's style, once WM_CREATE,
    // WM_SIZE and WM_MOVE have run.
    w->style = style & ~WS_VISIBLE;
    w->text = window_name ? window_name : "";
    w->rect = rect;
    w->extra.assign(size_t(cls->wc.cbWndExtra), 0);
    return w;
}

// A top-level window gets its owner, its menu (the class menu when none is given), a surface
// and a backend window.
static void make_top_level(HWND__* w, HWND parent, HMENU menu, HINSTANCE instance) {
    State& s = state();
    // The owner is always a top-level window: a child given as parent makes its top-level window
    // the owner, and the desktop or a null parent gives no owner.
    w->owner = (parent && parent != s.desktop) ? top_level_of(parent) : nullptr;
    w->menu = menu;
    if (!w->menu && !w->cls->menu_name.empty())
        w->menu = LoadMenu(instance, w->cls->menu_name.c_str());
    // At least 1 pixel each way, because clamp_size allows 0 and the surface and backend window
    // need a real size.
    const int width = std::max(int(w->rect.right - w->rect.left), 1);
    const int height = std::max(int(w->rect.bottom - w->rect.top), 1);
    w->surface = std::make_shared<gdi::Surface>();
    w->surface->resize(width, height, gdi::to_pixel(GetSysColor(COLOR_WINDOW)), s.scale);
    const bool borderless = is_borderless_popup(w->style, w->owner, w->cls);
    const HWND__* owner = find(w->owner);
    // A caption-less owned pop-up gets no backend owner.
    w->native = s.backend->create_window(w->text, w->rect.left, w->rect.top, width, height,
                                         borderless, owner && !borderless ? owner->native : 0);
}

// Puts the record in the store, under its parent or among the top-level windows; the whole
// client area waits to be painted.
static HWND store_record(std::unique_ptr<HWND__> record) {
    State& s = state();
    HWND__* w = record.get();
    HWND hwnd = w->handle;
    s.windows.emplace(reinterpret_cast<uintptr_t>(hwnd), std::move(record));
    // CreateWindow has already checked that a child's parent exists, so this lookup is not tested
    // for null.
    if (w->parent)
        find(w->parent)->children.push_back(hwnd);
    else
        s.top_levels.push_back(hwnd);
    if (!w->parent) update_native_icon(hwnd);
    w->invalid = true;
    // The whole client area starts invalid and erased, so the first paint covers everything.
    w->invalid_rect = RECT{0, 0, client_size(w).cx, client_size(w).cy};
    w->erase = true;
    return hwnd;
}

// WM_SIZE and WM_MOVE after WM_CREATE; false when the window went away meanwhile.
static bool announce_size_and_place(HWND hwnd, POINT child_origin) {
    HWND__* w = find(hwnd);
    if (!w) return false;
    SIZE client = client_size(w);
    send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(client.cx), WORD(client.cy)));
    // A child reports the x and y it was created with, in its parent's client coordinates; a
    // top-level window reports its client origin on the screen.
    POINT origin = w->parent ? child_origin : client_origin_on_screen(hwnd);
    send(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(origin.x), WORD(origin.y)));
    // Either handler may have destroyed the window.
    return find(hwnd) != nullptr;
}

static void show_created(HWND hwnd, DWORD style) {
    // Called only after CreateWindow found the window, so w is not tested.
    HWND__* w = find(hwnd);
    if (!(style & WS_VISIBLE)) return;
    if (w->parent) {
        w->style |= WS_VISIBLE;
        invalidate_client(hwnd, nullptr, true);
    } else {
        ShowWindow(hwnd, (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
    }
}

}  // namespace user

using namespace user;

HWND CreateWindow(const char* class_name, const char* window_name, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menu_or_id, HINSTANCE instance,
                  void* param) {
    const ClassRecord* cls = find_class(class_name);
    // Gives nullptr for an unknown class or before the layer has started.
    if (!cls || !state().started) return nullptr;
    bool child = (style & WS_CHILD) != 0;
    // A child needs a live parent; for a top-level window, parent only chooses the owner.
    if (child && !find(parent)) return nullptr;
    // CW_USEDEFAULT in x also replaces y, whatever y holds, and in width also replaces height.
    if (x == CW_USEDEFAULT) x = kDefaultX, y = kDefaultY;
    if (width == CW_USEDEFAULT) width = kDefaultWidth, height = kDefaultHeight;
    clamp_size(&width, &height);

    auto record = new_record(cls, window_name, style, RECT{x, y, x + width, y + height});
    if (child) {
        record->parent = parent;
        // For a child the menu argument carries its ID.
        record->id = int(reinterpret_cast<intptr_t>(menu_or_id));
    } else {
        make_top_level(record.get(), parent, menu_or_id, instance);
    }
    HWND hwnd = store_record(std::move(record));

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu_or_id;
    cs.hwndParent = parent;
    cs.cx = width, cs.cy = height, cs.x = x, cs.y = y;
    cs.style = style;
    cs.lpszName = window_name;
    cs.lpszClass = class_name;
    // A result of -1 from WM_CREATE destroys the half-made window, and the call fails.
    if (send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!announce_size_and_place(hwnd, POINT{x, y})) return nullptr;
    show_created(hwnd, style);
    // Showing the window may destroy it, so the result is nullptr in that case.
    return find(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    State& s = state();
    HWND__* w = find(hwnd);
    // The destroying flag stops nested calls on the same window, and the desktop is never
    // destroyed.
    if (!w || w->destroying || w == find(s.desktop)) return FALSE;
    w->destroying = true;
    if (!w->parent) {
        std::vector<HWND> owned;
        for (HWND top : s.top_levels)
            if (HWND__* t = find(top); t && t->owner == hwnd) owned.push_back(top);
        // Owned top-level windows go first, through their own DestroyWindow.
        for (HWND o : owned) DestroyWindow(o);
    }
    on_window_destroyed_menu(hwnd);
    // Handlers run by the owned windows or the menu code may have destroyed this window already.
    if (!(w = find(hwnd))) return TRUE;
    // Read before hiding, so the parent's repaint below depends on whether the child could be
    // seen.
    bool was_visible = effectively_visible(hwnd);
    if (!w->parent && (w->style & WS_VISIBLE)) {
        w->style &= ~WS_VISIBLE;
        s.backend->show(w->native, false);
    }
    // Focus and caret leave the window before it receives WM_DESTROY.
    on_window_destroyed_focus(hwnd);
    on_window_destroyed_caret(hwnd);
    send_destroy(hwnd);
    if (!(w = find(hwnd))) return TRUE;
    HWND parent = w->parent;
    RECT area = w->rect;
    if (parent) {
        auto& siblings = find(parent)->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
    } else {
        s.top_levels.erase(std::remove(s.top_levels.begin(), s.top_levels.end(), hwnd),
                           s.top_levels.end());
    }
    destroy_records(hwnd);
    // Drops the timers of windows that are gone; timers with no window stay.
    std::erase_if(s.timers, [](const Timer& t) { return !find(t.hwnd) && t.hwnd; });
    // w->rect is in the parent's client coordinates, so the area the child covered is repainted
    // there.
    if (parent && was_visible) invalidate_client(parent, &area, true);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return find(hwnd) ? TRUE : FALSE; }

HWND GetParent(HWND hwnd) {
    HWND__* w = find(hwnd);
    if (!w) return nullptr;
    // A child gives its parent, and a top-level window gives its owner, or nullptr when it has
    // none.
    return w->parent ? w->parent : w->owner;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    HWND__* w = find(hwnd);
    if (!w) return nullptr;
    if (relation == GW_OWNER) return w->owner;
    // The first child in creation order.
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    // Siblings are in creation order: a child's sibling list, or the list of top-level windows.
    const std::vector<HWND>& siblings = w->parent ? find(w->parent)->children : state().top_levels;
    if (siblings.empty()) return nullptr;
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT:
        // The last sibling has no next one, and the first has no previous one; both give nullptr.
        return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == siblings.end() || it == siblings.begin()) ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

HWND FindWindow(const char* class_name, const char* window_name) {
    const ClassRecord* cls = class_name ? find_class(class_name) : nullptr;
    // A named class that is not registered matches nothing, so the search is skipped.
    if (class_name && !cls) return nullptr;
    for (HWND top : state().top_levels) {
        HWND__* w = find(top);
        // Menu pop-ups are never found. A null class or window name matches any, and the first
        // match in creation order wins.
        if (!w || w->popup_menu) continue;
        if (cls && w->cls != cls) continue;
        if (window_name && w->text != window_name) continue;
        return top;
    }
    return nullptr;
}

HWND GetDesktopWindow() { return state().desktop; }

}  // namespace win
