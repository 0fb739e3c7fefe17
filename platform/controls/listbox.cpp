// The "listbox" class: a single-selection list of strings, sorted with LBS_SORT, with a vertical
// scroll bar when the entries overflow (WS_VSCROLL), mouse and keyboard selection, letter
// jumps, and LBN_SELCHANGE / LBN_DBLCLK with LBS_NOTIFY. Also the drop-down of a combo box.
//
// [SECTION] State and geometry
// [SECTION] Drawing
// [SECTION] Entries
// [SECTION] Selection and scrolling
// [SECTION] Mouse and keyboard
// [SECTION] Window procedure
#include <algorithm>
#include <cstring>
#include <vector>

#include "controls/control_common.h"

namespace win::controls {
namespace {

// [SECTION] State and geometry
struct ListState {
    std::vector<std::string> items;
    // -1 means no selection. InsertAt and DeleteString shift it so that it keeps naming the same
    // string when entries move.
    int selected = -1;
    // Index of the first entry shown. EnsureVisible and ScrollTo keep it between 0 and MaxTop.
    int top = 0;
    HFONT font = nullptr;
    HWND notify_window = nullptr;  // a combo box's drop-down: its combo box
    bool focused = false;
    bool selecting = false;       // mouse captured in the entries
    bool dragging_thumb = false;  // mouse captured on the scroll bar's thumb
    int thumb_grab = 0;           // y offset of the mouse inside the thumb
    // Holds a ScrollStep value. While it is nonzero, the repeat timer runs, the mouse is captured,
    // and DrawScrollBar draws that arrow pressed.
    int repeating = 0;            // ScrollStep repeated while the mouse button is held
    bool redraw = true;           // WM_SETREDRAW
    // WM_SETFONT sets this back to 0, so the next ItemHeight call measures the new font.
    int item_height = 0;          // of the font; 0 until measured
    int wheel_rest = 0;           // wheel distance not yet scrolled (less than a line)
};

struct Geometry {
    RECT items;  // where entries are drawn
    RECT bar;    // scroll bar (empty when none)
    int item_height = 13;
    // ComputeGeometry keeps this at least 1, so a list shorter than one row still pages and
    // scrolls one entry at a time.
    int visible = 1;  // whole entries that fit
};

// Scroll bar steps, repeated by a timer while the button stays down on an arrow or the track.
enum ScrollStep { kNoStep = 0, kLineUp, kLineDown, kPageUp, kPageDown };
// WM_TIMER ignores any timer id other than this one.
constexpr UINT kRepeatTimer = 1;
// The first repeat waits kFirstRepeatMs. After that, OnRepeatTimer re-arms the same id with
// kRepeatMs.
constexpr UINT kFirstRepeatMs = 350, kRepeatMs = 60;
constexpr int kWheelLines = 3;  // lines scrolled per notch of the mouse wheel

// GetSystemMetrics returns 0 on failure, so 16 pixels is used then.
int ScrollBarWidth() {
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    return width > 0 ? width : 16;
}

// The height is cached only after a real measurement. When no DC can be had, 13 is returned
// uncached, so a later call tries again.
int ItemHeight(HWND hwnd, ListState& st) {
    if (st.item_height > 0) return st.item_height;
    HDC hdc = GetDC(hwnd);
    if (hdc == nullptr) return 13;
    SelectObject(hdc, FontOrDefault(st.font));
    const int height = FontHeight(hdc);
    ReleaseDC(hwnd, hdc);
    st.item_height = height;  // measured once per font
    return height;
}

// The geometry is rebuilt from the client rectangle, border style, font height and entry count on
// every call, so it never goes stale. For example, a 100-pixel-high area with 13-pixel entries
// gives visible 7; with 8 or more entries and WS_VSCROLL, the bar is cut from the right edge.
Geometry ComputeGeometry(HWND hwnd, ListState& st) {
    Geometry g;
    GetClientRect(hwnd, &g.items);
    // The 1-pixel inset matches the frame that Draw paints around the client rectangle when
    // WS_BORDER is set.
    if (GetWindowStyle(hwnd) & WS_BORDER)
        g.items = RECT{g.items.left + 1, g.items.top + 1, g.items.right - 1, g.items.bottom - 1};
    g.item_height = std::max(1, ItemHeight(hwnd, st));
    g.visible = std::max(1, (g.items.bottom - g.items.top) / g.item_height);
    if ((GetWindowStyle(hwnd) & WS_VSCROLL) && int(st.items.size()) > g.visible) {
        g.bar = g.items;
        g.bar.left = g.items.right - ScrollBarWidth();
        g.items.right = g.bar.left;
    }
    return g;
}

// For example, 10 entries with 7 visible gives 3, so the last page shows entries 3 to 9.
int MaxTop(const ListState& st, const Geometry& g) {
    return std::max(0, int(st.items.size()) - g.visible);
}

// Scroll bar parts: arrows are squares at both ends, the thumb a square in the track.
RECT UpArrow(const Geometry& g) {
    // Each arrow is as tall as the bar is wide, but at most half the bar's height, so both arrows
    // fit in a short bar.
    const int w = g.bar.right - g.bar.left;
    return RECT{g.bar.left, g.bar.top, g.bar.right,
                g.bar.top + std::min(w, (g.bar.bottom - g.bar.top) / 2)};
}
RECT DownArrow(const Geometry& g) {
    const int w = g.bar.right - g.bar.left;
    return RECT{g.bar.left, g.bar.bottom - std::min(w, (g.bar.bottom - g.bar.top) / 2), g.bar.right,
                g.bar.bottom};
}
// The thumb is a square of the bar's width, no taller than the track, and slides in proportion to
// top / max_top. For example, with a track of 60, size 16, max_top 3 and top 2, y = up.bottom + 44
// * 2 / 3 = up.bottom + 29. The floor of 1 keeps the division defined.
RECT Thumb(const ListState& st, const Geometry& g) {
    const RECT up = UpArrow(g), down = DownArrow(g);
    const int track = down.top - up.bottom;
    const int size = std::min(g.bar.right - g.bar.left, track);
    const int max_top = std::max(1, MaxTop(st, g));
    const int y = up.bottom + (track - size) * std::min(st.top, max_top) / max_top;
    return RECT{g.bar.left, y, g.bar.right, y + size};
}

// The rectangle is half-open. An empty rectangle contains no point, so clicks never hit a scroll
// bar that is absent.
bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// [SECTION] Drawing
void DrawScrollBar(HDC hdc, const ListState& st, const Geometry& g) {
    // An empty bar rectangle means no scroll bar is drawn.
    if (g.bar.right <= g.bar.left) return;
    FillSolid(hdc, g.bar, GetSysColor(COLOR_SCROLLBAR));
    FrameSolid(hdc, g.bar, GetSysColor(COLOR_WINDOWFRAME));
    DrawArrowButton(hdc, UpArrow(g), true, st.repeating == kLineUp, true);
    DrawArrowButton(hdc, DownArrow(g), false, st.repeating == kLineDown, true);
    DrawArrowButton(hdc, Thumb(st, g), true, false, true);
    // The thumb is a plain raised box: paint over the arrow drawn into it.
    RECT thumb = Thumb(st, g);
    RECT face{thumb.left + 2, thumb.top + 2, thumb.right - 2, thumb.bottom - 2};
    FillSolid(hdc, face, GetSysColor(COLOR_BTNFACE));
}

// The background is filled with the brush from ControlColors. Rows are then drawn from st.top down
// until one starts below the entry area; the last row is cut off at the bottom edge.
void Draw(HWND hwnd, HDC hdc) {
    ListState& st = *GetState<ListState>(hwnd);
    SelectObject(hdc, FontOrDefault(st.font));
    RECT client;
    GetClientRect(hwnd, &client);
    const HBRUSH background = ControlColors(hwnd, hdc, CTLCOLOR_LISTBOX);
    FillRect(hdc, &client, background);
    if (GetWindowStyle(hwnd) & WS_BORDER) FrameSolid(hdc, client, GetSysColor(COLOR_WINDOWFRAME));
    // This is set before text_color is saved, so selected rows restore gray text for the rows
    // after them.
    if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    const Geometry g = ComputeGeometry(hwnd, st);
    // These are saved so a highlighted row can put the normal colors back for the rows drawn after
    // it.
    const COLORREF text_color = GetTextColor(hdc), back_color = GetBkColor(hdc);
    for (int i = st.top; i < int(st.items.size()); ++i) {
        // For example, with top 5, entry 7 and 13-pixel rows, y = items.top + 26.
        const int y = g.items.top + (i - st.top) * g.item_height;
        if (y >= g.items.bottom) break;
        RECT row{g.items.left, y, g.items.right, std::min(y + g.item_height, g.items.bottom)};
        const bool selected = i == st.selected;
        if (selected) {
            FillSolid(hdc, row, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
        }
        const std::string& text = st.items[size_t(i)];
        // Clipping to the row keeps long strings from running into the scroll bar or the next row.
        ExtTextOut(hdc, row.left + 2, y, ETO_CLIPPED, &row, text.c_str(), int(text.size()),
                   nullptr);
        if (selected) {
            SetTextColor(hdc, text_color);
            SetBkColor(hdc, back_color);
            if (st.focused) DrawFocusRect(hdc, &row);
        }
    }
    // With focus and no selection, the first row is framed, but only while it is scrolled into
    // view.
    if (st.focused && st.selected < 0 && !st.items.empty() && st.top == 0) {
        RECT first{g.items.left, g.items.top, g.items.right,
                   std::min(g.items.top + g.item_height, g.items.bottom)};
        DrawFocusRect(hdc, &first);  // where the keyboard starts
    }
    DrawScrollBar(hdc, st, g);
}

void Refresh(HWND hwnd, ListState& st) {
    // While WM_SETREDRAW has turned drawing off, nothing is painted; Relayout invalidates the
    // window when drawing is turned back on.
    if (st.redraw) RedrawNow(hwnd, [&](HDC hdc) { Draw(hwnd, hdc); });
}

HWND Target(HWND hwnd, const ListState& st) {
    return st.notify_window != nullptr ? st.notify_window : NotifyTarget(hwnd);
}

void NotifyList(HWND hwnd, const ListState& st, WORD code) {
    // A list owned by a combo box, and LBN_PRIVATE_CHOSEN, always send. Other codes need
    // LBS_NOTIFY. The control id goes in the low word of wParam, the code in the high word, and
    // the list's own window in lParam.
    const bool forced = st.notify_window != nullptr || code == LBN_PRIVATE_CHOSEN;
    if (!forced && !(GetWindowStyle(hwnd) & LBS_NOTIFY)) return;
    if (HWND target = Target(hwnd, st))
        SendMessage(target, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(hwnd)), code),
                    reinterpret_cast<LPARAM>(hwnd));
}

// [SECTION] Entries
int InsertAt(ListState& st, int index, const char* text) {
    // A full list returns LB_ERR and inserts nothing.
    if (int(st.items.size()) >= kMaxListItems) return LB_ERR;
    // Any out-of-range index appends, which is how AddString's -1 becomes an append.
    if (index < 0 || index > int(st.items.size())) index = int(st.items.size());
    st.items.insert(st.items.begin() + index, text != nullptr ? text : "");
    // For example, with selected 4 and an insert at 2, selected becomes 5. An insert at the
    // selected index also pushes the selection down.
    if (st.selected >= index) ++st.selected;
    return index;
}

// upper_bound places the new string after every entry that compares equal ignoring case, so
// duplicates keep their order of arrival. This assumes the entries are already in that order.
int SortedIndex(const ListState& st, const char* text) {
    const std::string_view t = text != nullptr ? text : "";
    const auto it = std::upper_bound(
        st.items.begin(), st.items.end(), t,
        [](std::string_view a, const std::string& b) { return CompareNoCase(a, b) < 0; });
    return int(it - st.items.begin());
}

// The search starts just after start and wraps around, so every entry is checked once. For
// example, with n = 5 and start 3, the order is 4, 0, 1, 2, 3. A start of -1, or one out of range,
// begins at 0.
int Find(const ListState& st, int start, const char* text, bool exact) {
    const int n = int(st.items.size());
    if (n == 0 || text == nullptr) return LB_ERR;
    const int first = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        const std::string& item = st.items[size_t(i)];
        if (exact ? EqualsNoCase(item, text) : StartsWithNoCase(item, text)) return i;
    }
    return LB_ERR;
}

// [SECTION] Selection and scrolling
void EnsureVisible(HWND hwnd, ListState& st, int index) {
    const Geometry g = ComputeGeometry(hwnd, st);
    if (index >= 0) {
        if (index < st.top)
            st.top = index;
        else if (index >= st.top + g.visible)
            st.top = index - g.visible + 1;
    }
    st.top = std::clamp(st.top, 0, MaxTop(st, g));
}

void Select(HWND hwnd, ListState& st, int index, bool notify) {
    // A negative index clears the selection. An index past the end becomes the last entry.
    index = (index < 0 || st.items.empty()) ? -1 : std::min(index, int(st.items.size()) - 1);
    const bool changed = index != st.selected;
    st.selected = index;
    EnsureVisible(hwnd, st, index);
    // The list is redrawn even when the selection is unchanged. Notification goes out only on a
    // change, and only when the caller asks for it (user input does; LB_ messages do not).
    Refresh(hwnd, st);
    if (changed && notify) NotifyList(hwnd, st, LBN_SELCHANGE);
}

void ScrollTo(HWND hwnd, ListState& st, int top) {
    const Geometry g = ComputeGeometry(hwnd, st);
    // The clamp keeps top between 0 and MaxTop, so callers can pass any value.
    st.top = std::clamp(top, 0, MaxTop(st, g));
    Refresh(hwnd, st);
}

// [SECTION] Mouse and keyboard
int ItemAt(HWND hwnd, ListState& st, int y) {
    const Geometry g = ComputeGeometry(hwnd, st);
    // The last row may show only in part; a click on it takes it (and scrolls it into view).
    const int rows_shown = (g.items.bottom - g.items.top + g.item_height - 1) / g.item_height;
    const int row = (y - g.items.top) / g.item_height;
    const int index = st.top + std::clamp(row, 0, std::max(1, rows_shown) - 1);
    // Above the entry area, the entry before top is returned, so dragging a selection above the
    // list scrolls up by one per mouse move.
    if (y < g.items.top) return std::max(0, st.top - 1);
    return std::min(index, int(st.items.size()) - 1);
}

void DoScrollStep(HWND hwnd, ListState& st, int step) {
    // A page is one less than the visible count, so one entry from the old page stays in view. It
    // is never less than 1.
    const int page = std::max(1, ComputeGeometry(hwnd, st).visible - 1);
    switch (step) {
    case kLineUp: ScrollTo(hwnd, st, st.top - 1); break;
    case kLineDown: ScrollTo(hwnd, st, st.top + 1); break;
    case kPageUp: ScrollTo(hwnd, st, st.top - page); break;
    case kPageDown: ScrollTo(hwnd, st, st.top + page); break;
    default: break;
    }
}

// Each notch of the wheel moves the entries by kWheelLines; a part of a notch (a fine wheel)
// is kept until it makes a line.
void OnWheel(HWND hwnd, ListState& st, int delta) {
    // For example, one 120-unit notch gives 360, which is 3 lines with no rest. A 40-unit step
    // gives 120, which is 1 line. Positive deltas scroll toward the top. Division truncates toward
    // zero, so the rest keeps its sign.
    st.wheel_rest += delta * kWheelLines;
    const int lines = st.wheel_rest / WHEEL_DELTA;
    st.wheel_rest -= lines * WHEEL_DELTA;
    if (lines != 0) ScrollTo(hwnd, st, st.top - lines);
}

void OnScrollBarDown(HWND hwnd, ListState& st, const Geometry& g, int y) {
    const RECT thumb = Thumb(st, g);
    // A press on the thumb starts a drag and records where in the thumb it was grabbed. Elsewhere,
    // a step is chosen, done once at once, and then repeated by the timer.
    if (y >= thumb.top && y < thumb.bottom && y >= UpArrow(g).bottom && y < DownArrow(g).top) {
        st.dragging_thumb = true;
        st.thumb_grab = y - thumb.top;
        SetCapture(hwnd);
        return;
    }
    if (y < UpArrow(g).bottom)
        st.repeating = kLineUp;
    else if (y >= DownArrow(g).top)
        st.repeating = kLineDown;
    else
        st.repeating = y < thumb.top ? kPageUp : kPageDown;
    SetCapture(hwnd);
    DoScrollStep(hwnd, st, st.repeating);
    SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
}

void EndMouseTracking(HWND hwnd, ListState& st) {
    // Capture is released only if this window still holds it. Killing the timer and redrawing puts
    // a pressed arrow back up.
    if ((st.selecting || st.dragging_thumb || st.repeating) && GetCapture() == hwnd)
        ReleaseCapture();
    if (st.repeating) {
        KillTimer(hwnd, kRepeatTimer);
        st.repeating = kNoStep;
        Refresh(hwnd, st);
    }
    st.selecting = st.dragging_thumb = false;
}

void DragThumb(HWND hwnd, ListState& st, int y) {
    const Geometry g = ComputeGeometry(hwnd, st);
    const RECT up = UpArrow(g), down = DownArrow(g), thumb = Thumb(st, g);
    // range is how far the thumb can travel. The offset maps to top with rounding: for example,
    // with range 44, MaxTop 3 and offset 30, top = (90 + 22) / 44 = 2. Subtracting thumb_grab
    // keeps the grabbed point under the cursor.
    const int range = (down.top - up.bottom) - (thumb.bottom - thumb.top);
    if (range <= 0) return;
    const int offset = std::clamp(y - st.thumb_grab - up.bottom, 0, range);
    ScrollTo(hwnd, st, (offset * MaxTop(st, g) + range / 2) / range);
}

// A plain list box takes the focus when clicked; a simple combo box's list gives it to its
// combo box (which keeps it in its edit); a drop-down leaves it where it is.
void TakeFocus(HWND hwnd, const ListState& st) {
    if (st.notify_window == nullptr) {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        return;
    }
    // A notify window that is not the parent means a drop-down, which leaves the focus where it
    // is.
    if (st.notify_window != GetParent(hwnd)) return;
    HWND focus = GetFocus();
    // Focus already on a child of the combo box, such as its edit, is left alone.
    if (focus == nullptr || GetParent(focus) != st.notify_window) SetFocus(st.notify_window);
}

void OnMouse(HWND hwnd, ListState& st, UINT msg, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // The geometry is computed once, before the message is handled.
    const Geometry g = ComputeGeometry(hwnd, st);
    switch (msg) {
    case WM_LBUTTONDOWN:
        TakeFocus(hwnd, st);
        if (Inside(g.bar, x, y)) {
            OnScrollBarDown(hwnd, st, g, y);
            return;
        }
        // On an empty list, a click takes the focus but selects and captures nothing.
        if (st.items.empty()) return;
        st.selecting = true;
        // Capture lets drags outside the window keep selecting, and makes sure the button-up
        // arrives here.
        SetCapture(hwnd);
        Select(hwnd, st, ItemAt(hwnd, st, y), true);
        return;
    case WM_LBUTTONDBLCLK:
        if (Inside(g.bar, x, y)) {
            OnScrollBarDown(hwnd, st, g, y);
            return;
        }
        // Double clicks below the last entry are ignored, so they raise no LBN_DBLCLK.
        if (st.items.empty() || y >= g.items.top + (int(st.items.size()) - st.top) * g.item_height)
            return;
        Select(hwnd, st, ItemAt(hwnd, st, y), true);
        NotifyList(hwnd, st, LBN_DBLCLK);
        return;
    case WM_MOUSEMOVE:
        if (st.dragging_thumb)
            DragThumb(hwnd, st, y);
        else if (st.selecting)
            Select(hwnd, st, ItemAt(hwnd, st, y), true);
        return;
    case WM_LBUTTONUP: {
        const bool was_selecting = st.selecting;
        EndMouseTracking(hwnd, st);
        // A combo box's list reports a choice only when a selection press ends inside the entries.
        // Releasing over the scroll bar, or outside the list, chooses nothing.
        if (was_selecting && st.notify_window != nullptr && Inside(g.items, x, y))
            NotifyList(hwnd, st, LBN_PRIVATE_CHOSEN);
        return;
    }
    default: return;
    }
}

void OnKeyDown(HWND hwnd, ListState& st, int key) {
    // A drop-down that has the focus leaves choosing and closing to its combo box.
    const bool drop_down = st.notify_window != nullptr && st.notify_window != GetParent(hwnd);
    // These keys go to the combo box instead of moving the selection here.
    if (drop_down && (key == VK_RETURN || key == VK_ESCAPE || key == VK_F4)) {
        SendMessage(st.notify_window, WM_KEYDOWN, WPARAM(key), 0);
        return;
    }
    const Geometry g = ComputeGeometry(hwnd, st);
    const int n = int(st.items.size());
    if (n == 0) return;
    const int current = st.selected;
    int target;
    switch (key) {
    case VK_UP:
    // With nothing selected, Up and Down both pick the first entry.
    case VK_LEFT: target = current < 0 ? 0 : current - 1; break;
    case VK_DOWN:
    case VK_RIGHT: target = current < 0 ? 0 : current + 1; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    // Paging moves by the visible count less one. For example, with 7 visible and current 10,
    // PageUp targets 4. The clamp below handles the ends.
    case VK_PRIOR: target = std::max(0, current) - (g.visible - 1); break;
    case VK_NEXT: target = std::max(0, current) + (g.visible - 1); break;
    default: return;
    }
    // The clamp means Select always gets a valid entry. Select raises LBN_SELCHANGE only if the
    // entry differs.
    Select(hwnd, st, std::clamp(target, 0, n - 1), true);
}

void OnChar(HWND hwnd, ListState& st, char c) {
    // Control characters and space do not search.
    if (static_cast<unsigned char>(c) <= ' ') return;
    // The search starts after the current selection, so pressing the same letter again moves to
    // the next entry starting with it, wrapping around at the end.
    const int found = Find(st, st.selected, std::string(1, c).c_str(), false);
    if (found != LB_ERR) Select(hwnd, st, found, true);
}

LRESULT CopyItem(const ListState& st, WPARAM index, LPARAM buffer) {
    // The caller's buffer must have room for the string plus its terminating null. The length
    // returned does not count the null.
    if (int(index) < 0 || int(index) >= int(st.items.size()) || buffer == 0) return LB_ERR;
    const std::string& item = st.items[index];
    std::memcpy(reinterpret_cast<char*>(buffer), item.c_str(), item.size() + 1);
    return LRESULT(item.size());
}

LRESULT AddString(HWND hwnd, ListState& st, const char* text) {
    // Without LBS_SORT, -1 makes InsertAt append. The result is the new index, or LB_ERR when the
    // list is full.
    const int at = (GetWindowStyle(hwnd) & LBS_SORT) ? SortedIndex(st, text) : -1;
    const int result = InsertAt(st, at, text);
    EnsureVisible(hwnd, st, -1);
    Refresh(hwnd, st);
    return result;
}

LRESULT InsertString(HWND hwnd, ListState& st, int index, const char* text) {
    // The index is used as given, even in a sorted list; -1 appends.
    const int result = InsertAt(st, index, text);
    Refresh(hwnd, st);
    return result;
}

LRESULT DeleteString(HWND hwnd, ListState& st, int index) {
    if (index < 0 || index >= int(st.items.size())) return LB_ERR;
    st.items.erase(st.items.begin() + index);
    // Deleting the selected entry leaves nothing selected. The result is the number of entries
    // left.
    if (st.selected == index)
        st.selected = -1;
    else if (st.selected > index)
        --st.selected;
    EnsureVisible(hwnd, st, -1);
    Refresh(hwnd, st);
    return LRESULT(st.items.size());
}

LRESULT ResetContent(HWND hwnd, ListState& st) {
    st.items.clear();
    st.selected = -1;
    st.top = 0;
    Refresh(hwnd, st);
    return 0;
}

LRESULT SetCurSel(HWND hwnd, ListState& st, int index) {
    // Passing -1 clears the selection and returns LB_ERR. An index past the end returns LB_ERR and
    // changes nothing.
    if (index >= int(st.items.size())) return LB_ERR;
    Select(hwnd, st, index, false);
    return index < 0 ? LB_ERR : index;
}

LRESULT GetTextLen(const ListState& st, int index) {
    if (index < 0 || index >= int(st.items.size())) return LB_ERR;
    return LRESULT(st.items[size_t(index)].size());
}

LRESULT SelectString(HWND hwnd, ListState& st, int index, const char* text) {
    // This searches by prefix after index, the same way as LB_FINDSTRING, and selects without
    // notifying.
    const int found = Find(st, index, text, false);
    if (found != LB_ERR) Select(hwnd, st, found, false);
    return found;
}

LRESULT SetTopIndex(HWND hwnd, ListState& st, int index) {
    // An empty list still accepts 0. ScrollTo clamps any accepted index that is too large.
    if (index < 0 || index >= std::max(1, int(st.items.size()))) return LB_ERR;
    ScrollTo(hwnd, st, index);
    return LB_OKAY;
}

LRESULT OnListMessage(HWND hwnd, ListState& st, UINT msg, WPARAM wParam, LPARAM lParam) {
    const char* text = reinterpret_cast<const char*>(lParam);
    // wParam is read as a signed index, so -1 reaches the handlers as -1.
    const int index = int(intptr_t(wParam));
    switch (msg) {
    case LB_ADDSTRING: return AddString(hwnd, st, text);
    case LB_INSERTSTRING: return InsertString(hwnd, st, index, text);
    case LB_DELETESTRING: return DeleteString(hwnd, st, index);
    case LB_RESETCONTENT: return ResetContent(hwnd, st);
    case LB_GETCOUNT: return LRESULT(st.items.size());
    case LB_GETCURSEL: return st.selected;
    case LB_SETCURSEL: return SetCurSel(hwnd, st, index);
    case LB_GETTEXT: return CopyItem(st, wParam, lParam);
    case LB_GETTEXTLEN: return GetTextLen(st, index);
    case LB_FINDSTRING: return Find(st, index, text, false);
    case LB_FINDSTRINGEXACT: return Find(st, index, text, true);
    case LB_SELECTSTRING: return SelectString(hwnd, st, index, text);
    case LB_GETTOPINDEX: return st.top;
    case LB_SETTOPINDEX: return SetTopIndex(hwnd, st, index);
    case LB_DIR: return LB_ERR;  // the file chooser lists directories itself
    // The combo box sets its own window here; passing null makes the list a plain list box again.
    case LBX_SETNOTIFYWINDOW: st.notify_window = reinterpret_cast<HWND>(wParam); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

ListState& StateOf(HWND hwnd) { return *GetState<ListState>(hwnd); }

void OnFocus(HWND hwnd, ListState& st, bool focused) {
    st.focused = focused;
    Refresh(hwnd, st);
    // These codes go through NotifyList, so they need LBS_NOTIFY unless a combo box owns the list.
    NotifyList(hwnd, st, focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
}

// The scroll arrow held down steps again each time the repeat timer fires.
void OnRepeatTimer(HWND hwnd, ListState& st) {
    if (!st.repeating) return;
    DoScrollStep(hwnd, st, st.repeating);
    // SetTimer on the same id replaces the timer, so after the first delay the steps come every
    // kRepeatMs.
    SetTimer(hwnd, kRepeatTimer, kRepeatMs, nullptr);
}

// The layout changed (a new size, drawing turned back on): the selection is kept in view.
void Relayout(HWND hwnd, ListState& st) {
    // Top is clamped to the new visible count. The window is invalidated rather than painted at
    // once.
    EnsureVisible(hwnd, st, -1);
    InvalidateRect(hwnd, nullptr, FALSE);
}

}  // namespace

// [SECTION] Window procedure
LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Only message ids inside this range, plus LBX_SETNOTIFYWINDOW, reach OnListMessage.
    if ((msg >= LB_ADDSTRING && msg <= LB_FINDSTRINGEXACT) || msg == LBX_SETNOTIFYWINDOW)
        return OnListMessage(hwnd, StateOf(hwnd), msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE: GetState<ListState>(hwnd); return 0;
    case WM_PAINT: PaintCycle(hwnd, [&](HDC hdc) { Draw(hwnd, hdc); }); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: OnFocus(hwnd, StateOf(hwnd), msg == WM_SETFOCUS); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: OnMouse(hwnd, StateOf(hwnd), msg, lParam); return 0;
    // The wheel distance is the signed high word of wParam.
    case WM_MOUSEWHEEL: OnWheel(hwnd, StateOf(hwnd), int16_t(HIWORD(wParam))); return 0;
    // Ends any selection drag, thumb drag or arrow repeat when the system cancels the mouse mode.
    case WM_CANCELMODE: EndMouseTracking(hwnd, StateOf(hwnd)); return 0;
    case WM_TIMER:
        if (wParam == kRepeatTimer) OnRepeatTimer(hwnd, StateOf(hwnd));
        return 0;
    case WM_KEYDOWN: OnKeyDown(hwnd, StateOf(hwnd), int(wParam)); return 0;
    case WM_CHAR: OnChar(hwnd, StateOf(hwnd), char(wParam)); return 0;
    // In a dialog, this makes arrow keys and characters reach the list instead of moving between
    // controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT: {
        // The cached height is cleared before the common handler takes the new font, so the next
        // geometry measures it.
        StateOf(hwnd).item_height = 0;
        LRESULT result;
        CommonMessage<ListState>(hwnd, msg, wParam, lParam, &result);
        return result;
    }
    case WM_SETREDRAW: {
        ListState& st = StateOf(hwnd);
        st.redraw = wParam != 0;
        // Turning drawing back on catches up on the refreshes that were skipped while it was off.
        if (st.redraw) Relayout(hwnd, st);
        return 0;
    }
    case WM_SIZE: Relayout(hwnd, StateOf(hwnd)); return 0;
    default: {
        LRESULT result;
        if (CommonMessage<ListState>(hwnd, msg, wParam, lParam, &result)) return result;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    }
}

}  // namespace win::controls
