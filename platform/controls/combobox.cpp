// The "combobox" class. Simple style: an edit field (child ID 1001) over an always-visible list
// (child ID 1000); typing selects the first entry that starts with the text. Drop-down list
// style (CBS_DROPDOWNLIST, also used for CBS_DROPDOWN): a field showing the selection with an
// arrow button, whose list drops down in a pop-up window below it. The entries live in a list
// box child in both styles (hidden in the drop-down style), so the list box does the keeping,
// sorting and finding.
//
// [SECTION] State and layout
// [SECTION] Selection and text
// [SECTION] Drop-down
// [SECTION] Drawing (drop-down list style)
// [SECTION] Messages
// [SECTION] Window procedure
#include <algorithm>

#include "controls/control_common.h"

namespace win::controls {
namespace {

// [SECTION] State and layout
constexpr int kListId = 1000;
// The edit's child ID in the simple style; the list uses kListId.
constexpr int kEditId = 1001;
constexpr int kDefaultDropItems = 8;  // drop-down height when the template leaves no room

// The list child holds the entries in both styles, and `popup` only shows a copy of them while the
// list is dropped.
struct ComboState {
    HWND edit = nullptr;   // simple style only
    HWND list = nullptr;   // the entries (visible in the simple style)
    HWND popup = nullptr;  // drop-down list style, created at the first drop
    HFONT font = nullptr;
    int full_height = 0;  // template height: closed field + dropped list
    // True from OpenDropDown until CloseDropDown hides the pop-up.
    bool dropped = false;
    // Tracked only in the drop-down list style; in the simple style the edit keeps the focus.
    bool focused = false;
    // Guards CloseDropDown against re-entry. Hiding the pop-up, moving the focus and notifying can
    // each lead back to another close.
    bool closing = false;
};

// The low two style bits pick the style. Any value other than CBS_SIMPLE behaves as a drop-down
// list.
bool IsSimple(HWND hwnd) { return (GetWindowStyle(hwnd) & 3) == CBS_SIMPLE; }

// Font height plus 6 pixels. With a 13-pixel font, or when no DC can be had, this gives 19.
int FieldHeight(HWND hwnd, const ComboState& st) {
    int height = 13;
    if (HDC hdc = GetDC(hwnd)) {
        SelectObject(hdc, FontOrDefault(st.font));
        height = FontHeight(hdc);
        ReleaseDC(hwnd, hdc);
    }
    return height + 6;
}

// The edit gets the field height at the top, and the list starts 2 pixels below and takes the
// rest, never less than 0. For example, a client 100 tall with a 19-pixel field puts the list at
// 21, 79 tall.
void LayoutChildren(HWND hwnd, ComboState& st) {
    if (!IsSimple(hwnd)) return;
    RECT r;
    GetClientRect(hwnd, &r);
    const int field = FieldHeight(hwnd, st);
    MoveWindow(st.edit, 0, 0, r.right, field, TRUE);
    MoveWindow(st.list, 0, field + 2, r.right, std::max(0, r.bottom - field - 2), TRUE);
}

// The drop-down list style keeps only the closed field as its window; the rest of the template
// height is the dropped list's.
void ShrinkToField(HWND hwnd, ComboState& st) {
    if (IsSimple(hwnd)) return;
    RECT r;
    GetWindowRect(hwnd, &r);
    // The window rectangle is in screen coordinates. Converting its corner to parent coordinates
    // keeps the position while only the height changes.
    POINT origin{r.left, r.top};
    if (HWND parent = GetParent(hwnd)) ScreenToClient(parent, &origin);
    MoveWindow(hwnd, origin.x, origin.y, r.right - r.left, FieldHeight(hwnd, st), TRUE);
}

// [SECTION] Selection and text
int CurrentSelection(const ComboState& st) { return int(SendMessage(st.list, LB_GETCURSEL, 0, 0)); }

std::string ItemText(const ComboState& st, int index) {
    const LRESULT length = SendMessage(st.list, LB_GETTEXTLEN, WPARAM(index), 0);
    // A negative length (LB_ERR for a bad index) gives an empty string. The buffer has room for
    // the terminator and is trimmed after the copy.
    if (length < 0) return {};
    std::string text(size_t(length) + 1, '\0');
    SendMessage(st.list, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
    return text;
}

// Keeps the combo box's stored window text equal to what it shows.
void StoreText(HWND hwnd, const std::string& text) {
    // Calls DefWindowProc directly, so OnSetText, which would search or reset the edit, is not
    // entered again.
    DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// After the selection changed: the edit (or the field) shows the selected entry.
void ShowSelection(HWND hwnd, ComboState& st) {
    const int index = CurrentSelection(st);
    const std::string text = index >= 0 ? ItemText(st, index) : std::string();
    if (st.edit != nullptr) {
        // With nothing selected, the edit keeps its text, while the drop-down field repaints
        // empty. In the simple style the stored text then follows the edit.
        if (index >= 0) SetEditTextQuietly(st.edit, text.c_str());
    } else {
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    StoreText(hwnd, st.edit != nullptr ? WindowText(st.edit) : text);
}

void SelectAndNotify(HWND hwnd, ComboState& st, int index) {
    const int count = int(SendMessage(st.list, LB_GETCOUNT, 0, 0));
    if (count == 0) return;
    // Clamps so that arrow keys stop at the ends. For example, with 5 entries, index 7 becomes 4.
    // An empty list, or an unchanged selection, sends no notification.
    index = std::clamp(index, 0, count - 1);
    if (index == CurrentSelection(st)) return;
    SendMessage(st.list, LB_SETCURSEL, WPARAM(index), 0);
    ShowSelection(hwnd, st);
    Notify(hwnd, CBN_SELCHANGE);
}

// Typing into a simple combo box's edit selects the first entry that starts with the text.
void OnEditChange(HWND hwnd, ComboState& st) {
    const std::string text = WindowText(st.edit);
    // Empty text clears the selection instead of matching the first entry. Starting from -1
    // searches the whole list.
    const LRESULT found = text.empty() ? LB_ERR
                                       : SendMessage(st.list, LB_FINDSTRING, WPARAM(-1),
                                                     reinterpret_cast<LPARAM>(text.c_str()));
    SendMessage(st.list, LB_SETCURSEL, found == LB_ERR ? WPARAM(-1) : WPARAM(found), 0);
    StoreText(hwnd, text);
    Notify(hwnd, CBN_EDITUPDATE);
    Notify(hwnd, CBN_EDITCHANGE);
}

// [SECTION] Drop-down
void CloseDropDown(HWND hwnd, ComboState& st, bool accept) {
    if (!st.dropped || st.closing) return;
    st.closing = true;
    // Read before the pop-up is hidden. Only an accepted close with a chosen entry changes the
    // selection; Escape and toggling close without it.
    const int chosen = int(SendMessage(st.popup, LB_GETCURSEL, 0, 0));
    st.dropped = false;
    const bool popup_had_focus = GetFocus() == st.popup;
    ShowWindow(st.popup, SW_HIDE);
    // The focus comes back to the box only if the pop-up had it, so a close caused by focus moving
    // elsewhere leaves the focus there.
    if (popup_had_focus) SetFocus(hwnd);
    if (accept && chosen >= 0) SelectAndNotify(hwnd, st, chosen);
    Notify(hwnd, CBN_CLOSEUP);
    InvalidateRect(hwnd, nullptr, FALSE);
    st.closing = false;
}

void CreatePopup(HWND hwnd, ComboState& st) {
    // The combo box is passed as the parent of this WS_POPUP list, and LBX_SETNOTIFYWINDOW sends
    // the list's notifications to the combo box. If creation fails, OpenDropDown returns without
    // dropping.
    st.popup = CreateWindow("listbox", "", WS_POPUP | WS_BORDER | WS_VSCROLL, 0, 0, 10, 10, hwnd,
                            nullptr, GetProgramInstance(), nullptr);
    if (st.popup != nullptr)
        SendMessage(st.popup, LBX_SETNOTIFYWINDOW, reinterpret_cast<WPARAM>(hwnd), 0);
}

// Wide enough for the longest entry (text margins, border and scroll bar beside it), and never
// narrower than the field; kept on the screen.
int DropDownWidth(HWND hwnd, const ComboState& st, int count, bool scrolls) {
    RECT r;
    GetWindowRect(hwnd, &r);
    int widest = 0;
    if (HDC hdc = GetDC(hwnd)) {
        SelectObject(hdc, FontOrDefault(st.font));
        for (int i = 0; i < count; ++i) widest = std::max(widest, TextWidth(hdc, ItemText(st, i)));
        ReleaseDC(hwnd, hdc);
    }
    // For example, with a widest entry of 100 pixels and a 16-pixel scroll bar, the wanted width
    // is 124. It is never less than the field's width and never more than the screen's width.
    constexpr int kTextMargins = 2 + 4, kBorders = 2;
    int scroll_bar = scrolls ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    if (scrolls && scroll_bar <= 0) scroll_bar = 16;
    const int wanted =
        std::max(int(r.right - r.left), widest + kTextMargins + kBorders + scroll_bar);
    return std::min(wanted, GetSystemMetrics(SM_CXSCREEN));
}

void OpenDropDown(HWND hwnd, ComboState& st) {
    if (st.dropped) return;
    if (st.popup == nullptr) CreatePopup(hwnd, st);
    if (st.popup == nullptr) return;
    Notify(hwnd, CBN_DROPDOWN);
    SendMessage(st.popup, WM_SETREDRAW, FALSE, 0);
    // Refills the pop-up from the hidden list at every drop, so it shows changes made while
    // closed. Redrawing is off during the refill.
    SendMessage(st.popup, LB_RESETCONTENT, 0, 0);
    const int count = int(SendMessage(st.list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        SendMessage(st.popup, LB_INSERTSTRING, WPARAM(-1),
                    reinterpret_cast<LPARAM>(ItemText(st, i).c_str()));
    SendMessage(st.popup, WM_SETFONT, reinterpret_cast<WPARAM>(st.font), FALSE);
    SendMessage(st.popup, WM_SETREDRAW, TRUE, 0);
    RECT r;
    GetWindowRect(hwnd, &r);
    // The field height minus its 6-pixel padding, which is the font height used as the row height.
    const int item_height = FieldHeight(hwnd, st) - 6;
    // The room is the template height left under the field. For example, full_height 100 with a
    // 19-pixel field gives 81. With 20 entries of 13 pixels, wanted is 8*13+2 = 106, the height is
    // 81, and the list scrolls. When the room is no more than one row, up to kDefaultDropItems
    // rows are used.
    const int room = st.full_height - (r.bottom - r.top);
    const int wanted = std::max(1, std::min(count, kDefaultDropItems)) * item_height + 2;
    const int height = room > item_height ? std::min(room, wanted) : wanted;
    const bool scrolls = count * item_height + 2 > height;
    const int width = DropDownWidth(hwnd, st, count, scrolls);
    // Keeps the pop-up on the screen horizontally and places it right below the field.
    const int left = std::max(0, std::min(int(r.left), GetSystemMetrics(SM_CXSCREEN) - width));
    SetWindowPos(st.popup, HWND_TOP, left, r.bottom, width, height, SWP_NOACTIVATE);
    // Copies the current selection; -1 leaves the pop-up with none.
    SendMessage(st.popup, LB_SETCURSEL, WPARAM(CurrentSelection(st)), 0);
    st.dropped = true;
    // SW_SHOWNA leaves the focus in the box. OnKeyDown forwards keys to the pop-up while it is
    // dropped.
    ShowWindow(st.popup, SW_SHOWNA);
    UpdateWindow(st.popup);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void ToggleDropDown(HWND hwnd, ComboState& st) {
    if (st.dropped)
        CloseDropDown(hwnd, st, false);
    else
        OpenDropDown(hwnd, st);
}

// [SECTION] Drawing (drop-down list style)
void Draw(HWND hwnd, HDC hdc) {
    ComboState& st = *GetState<ComboState>(hwnd);
    SelectObject(hdc, FontOrDefault(st.font));
    RECT r;
    GetClientRect(hwnd, &r);
    const HBRUSH background = ControlColors(hwnd, hdc, CTLCOLOR_EDIT);
    FillRect(hdc, &r, background);
    FrameSolid(hdc, r, GetSysColor(COLOR_WINDOWFRAME));
    // The arrow button is a scroll bar wide, 16 pixels when no width is reported, and never more
    // than half the field.
    const int button_width = std::min(
        GetSystemMetrics(SM_CXVSCROLL) > 0 ? GetSystemMetrics(SM_CXVSCROLL) : 16, r.right / 2);
    RECT button{r.right - button_width, r.top, r.right, r.bottom};
    DrawArrowButton(hdc, button, false, st.dropped, IsWindowEnabled(hwnd));
    const int index = CurrentSelection(st);
    RECT field{r.left + 2, r.top + 2, button.left - 1, r.bottom - 2};
    // A focused, closed field shows its text highlighted inside a focus rectangle.
    if (st.focused && !st.dropped) {
        FillSolid(hdc, field, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
    }
    // A disabled box's gray text overrides the highlight colour.
    if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    if (index >= 0) {
        const std::string text = ItemText(st, index);
        RECT text_rect{field.left + 1, field.top, field.right, field.bottom};
        DrawText(hdc, text.c_str(), int(text.size()), &text_rect,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (st.focused && !st.dropped) DrawFocusRect(hdc, &field);
}

// [SECTION] Messages
void OnCreate(HWND hwnd, ComboState& st, const CREATESTRUCT* cs) {
    const DWORD style = GetWindowStyle(hwnd);
    // Without a CREATESTRUCT, 100 is used for both sizes. The list is created at the full template
    // height; in the drop-down list style it has no WS_VISIBLE and only keeps the entries.
    st.full_height = cs != nullptr ? cs->cy : 100;
    const int width = cs != nullptr ? cs->cx : 100;
    DWORD list_style = WS_CHILD | WS_BORDER | LBS_NOTIFY;
    if (style & WS_VSCROLL) list_style |= WS_VSCROLL;
    if (style & CBS_SORT) list_style |= LBS_SORT;
    if (IsSimple(hwnd)) {
        list_style |= WS_VISIBLE;
        st.edit = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 0, 0,
                               width, 20, hwnd, reinterpret_cast<HMENU>(intptr_t(kEditId)),
                               GetProgramInstance(), nullptr);
    }
    st.list =
        CreateWindow("listbox", "", list_style, 0, 0, width, st.full_height, hwnd,
                     reinterpret_cast<HMENU>(intptr_t(kListId)), GetProgramInstance(), nullptr);
    // Sends the list's notifications to the combo box in both styles.
    SendMessage(st.list, LBX_SETNOTIFYWINDOW, reinterpret_cast<WPARAM>(hwnd), 0);
    if (IsSimple(hwnd))
        LayoutChildren(hwnd, st);
    else
        ShrinkToField(hwnd, st);
}

// Notifications from the edit and the list (of both styles).
LRESULT OnChildCommand(HWND hwnd, ComboState& st, WPARAM wParam, LPARAM lParam) {
    const HWND from = reinterpret_cast<HWND>(lParam);
    const WORD code = HIWORD(wParam);
    // The edit's change and focus notifications turn into CBN_ codes. List notifications are
    // handled only in the simple style, where an edit exists.
    if (from == st.edit && st.edit != nullptr) {
        if (code == EN_CHANGE)
            OnEditChange(hwnd, st);
        else if (code == EN_SETFOCUS)
            Notify(hwnd, CBN_SETFOCUS);
        else if (code == EN_KILLFOCUS)
            Notify(hwnd, CBN_KILLFOCUS);
    } else if (from == st.list && st.edit != nullptr) {
        if (code == LBN_SELCHANGE) {
            ShowSelection(hwnd, st);
            Notify(hwnd, CBN_SELCHANGE);
        } else if (code == LBN_DBLCLK) {
            Notify(hwnd, CBN_DBLCLK);
        }
    } else if (from == st.popup && st.popup != nullptr) {
        // Closes the drop-down and accepts the pop-up's selection, then takes the focus back.
        if (code == LBN_PRIVATE_CHOSEN) {
            CloseDropDown(hwnd, st, true);
            if (GetFocus() != hwnd) SetFocus(hwnd);
        } else if (code == LBN_KILLFOCUS && st.dropped) {
            // Posting leaves the decision to OnCheckFocus until the focus has settled, because the
            // focus may be moving to the box itself.
            PostMessage(hwnd, CBX_CHECKFOCUS, 0, 0);
        }
    }
    return 0;
}

void OnKeyDown(HWND hwnd, ComboState& st, int key, bool alt) {
    // In the simple style the edit has the focus, so keys do not arrive here.
    if (IsSimple(hwnd)) return;
    // F4 and Alt+Up/Down open or close the drop-down.
    if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
        ToggleDropDown(hwnd, st);
        return;
    }
    if (st.dropped) {
        // While dropped, Enter accepts and Escape cancels. Other keys move the pop-up's selection
        // only, and the box's selection changes only when the choice is accepted.
        if (key == VK_RETURN)
            CloseDropDown(hwnd, st, true);
        else if (key == VK_ESCAPE)
            CloseDropDown(hwnd, st, false);
        else
            SendMessage(st.popup, WM_KEYDOWN, WPARAM(key), 0);
        return;
    }
    const int index = CurrentSelection(st);
    const int count = int(SendMessage(st.list, LB_GETCOUNT, 0, 0));
    switch (key) {
    case VK_UP:
    // While closed, arrows change the selection at once and notify. Up with no selection goes to
    // the first entry, and Down from -1 does the same.
    case VK_LEFT: SelectAndNotify(hwnd, st, index < 0 ? 0 : index - 1); break;
    case VK_DOWN:
    case VK_RIGHT: SelectAndNotify(hwnd, st, index + 1); break;
    case VK_HOME: SelectAndNotify(hwnd, st, 0); break;
    case VK_END: SelectAndNotify(hwnd, st, count - 1); break;
    default: break;
    }
}

void OnChar(HWND hwnd, ComboState& st, char c) {
    // Control characters and the space are ignored. The search starts from the current selection
    // of whichever list is showing.
    if (IsSimple(hwnd) || static_cast<unsigned char>(c) <= ' ') return;
    HWND list = st.dropped ? st.popup : st.list;
    const int from = int(SendMessage(list, LB_GETCURSEL, 0, 0));
    const char key[2] = {c, '\0'};
    const LRESULT found =
        SendMessage(list, LB_FINDSTRING, WPARAM(from), reinterpret_cast<LPARAM>(key));
    if (found == LB_ERR) return;
    if (st.dropped)
        SendMessage(st.popup, LB_SETCURSEL, WPARAM(found), 0);
    else
        SelectAndNotify(hwnd, st, int(found));
}

// The CB_ messages that the list box answers as they are.
UINT ListMessageFor(UINT msg) {
    // Unlisted messages map to 0 and fall through to the switch in OnComboMessage.
    switch (msg) {
    case CB_ADDSTRING: return LB_ADDSTRING;
    case CB_INSERTSTRING: return LB_INSERTSTRING;
    case CB_DELETESTRING: return LB_DELETESTRING;
    case CB_GETCOUNT: return LB_GETCOUNT;
    case CB_GETCURSEL: return LB_GETCURSEL;
    case CB_GETLBTEXT: return LB_GETTEXT;
    case CB_GETLBTEXTLEN: return LB_GETTEXTLEN;
    case CB_FINDSTRING: return LB_FINDSTRING;
    case CB_FINDSTRINGEXACT: return LB_FINDSTRINGEXACT;
    default: return 0;
    }
}

LRESULT OnComboMessage(HWND hwnd, ComboState& st, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (UINT list_msg = ListMessageFor(msg)) {
        const LRESULT result = SendMessage(st.list, list_msg, wParam, lParam);
        // Deleting can remove the entry the drop-down field shows, so the field repaints.
        if (msg == CB_DELETESTRING && st.edit == nullptr) InvalidateRect(hwnd, nullptr, FALSE);
        return result;
    }
    switch (msg) {
    case CB_RESETCONTENT:
        SendMessage(st.list, LB_RESETCONTENT, 0, 0);
        if (st.edit != nullptr) SetEditTextQuietly(st.edit, "");
        StoreText(hwnd, "");
        InvalidateRect(hwnd, nullptr, FALSE);
        return CB_OKAY;
    case CB_SETCURSEL: {
        const LRESULT result = SendMessage(st.list, LB_SETCURSEL, wParam, lParam);
        // A negative index clears the edit by hand, because ShowSelection leaves the edit's text
        // alone when nothing is selected.
        if (st.edit != nullptr && int(intptr_t(wParam)) < 0) SetEditTextQuietly(st.edit, "");
        ShowSelection(hwnd, st);
        return result;
    }
    case CB_SELECTSTRING: {
        const LRESULT result = SendMessage(st.list, LB_SELECTSTRING, wParam, lParam);
        if (result != LB_ERR) ShowSelection(hwnd, st);
        return result;
    }
    case CB_LIMITTEXT:
        return st.edit != nullptr ? SendMessage(st.edit, EM_LIMITTEXT, wParam, 0) : CB_ERR;
    case CB_GETEDITSEL:
        return st.edit != nullptr ? SendMessage(st.edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
        if (st.edit == nullptr) return CB_ERR;
        // The low word is the start and the high word the end, each sign-extended from 16 bits so
        // that -1 stays -1. For example, 0xFFFF0000 gives start 0 and end -1.
        SendMessage(st.edit, EM_SETSEL, WPARAM(intptr_t(int16_t(LOWORD(uintptr_t(lParam))))),
                    LPARAM(int16_t(HIWORD(uintptr_t(lParam)))));
        return TRUE;
    case CB_SHOWDROPDOWN:
        if (wParam)
            OpenDropDown(hwnd, st);
        else
            CloseDropDown(hwnd, st, false);
        // TRUE is returned whether or not the list dropped.
        return TRUE;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// [SECTION] Message handlers

ComboState& StateOf(HWND hwnd) { return *GetState<ComboState>(hwnd); }

void OnDestroy(ComboState& st) {
    // The pop-up is created with the combo box as its parent but destroyed here; the handle is
    // then cleared.
    if (st.popup != nullptr) DestroyWindow(st.popup);
    st.popup = nullptr;
}

void OnPaint(HWND hwnd) {
    if (!IsSimple(hwnd)) {
        // The drop-down list style draws its whole field itself.
        PaintCycle(hwnd, [&](HDC hdc) { Draw(hwnd, hdc); });
        return;
    }
    // The children cover the window; only the gap between them is ours.
    PaintCycle(hwnd, [&](HDC hdc) {
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(hdc, &r, ControlColors(hwnd, hdc, CTLCOLOR_LISTBOX));
    });
}

// Closes the drop-down once the focus has gone to neither the box nor its list.
void OnCheckFocus(HWND hwnd, ComboState& st) {
    const HWND focus = GetFocus();
    // Runs after posted focus changes, and closes without accepting only if the focus is now on
    // neither the box nor its pop-up.
    if (st.dropped && focus != hwnd && (focus != st.popup || st.popup == nullptr))
        CloseDropDown(hwnd, st, false);
}

void OnSetFocus(HWND hwnd, ComboState& st) {
    // In the simple style the focus goes on to the edit, with all its text selected. CBN_SETFOCUS
    // then comes from the edit's EN_SETFOCUS.
    if (st.edit != nullptr) {
        SetFocus(st.edit);
        SendMessage(st.edit, EM_SETSEL, 0, -1);
        return;
    }
    st.focused = true;
    InvalidateRect(hwnd, nullptr, FALSE);
    Notify(hwnd, CBN_SETFOCUS);
}

void OnKillFocus(HWND hwnd, ComboState& st, HWND gaining) {
    if (st.edit != nullptr) return;
    // Focus moving to the box's own pop-up keeps the focused look and the drop-down.
    if (gaining == st.popup && st.popup != nullptr) return;
    if (st.dropped) PostMessage(hwnd, CBX_CHECKFOCUS, 0, 0);
    st.focused = false;
    InvalidateRect(hwnd, nullptr, FALSE);
    Notify(hwnd, CBN_KILLFOCUS);
}

void OnClick(HWND hwnd, ComboState& st) {
    // In the simple style clicks go to the children. In the drop-down list style a click anywhere
    // takes the focus and opens or closes the list.
    if (st.edit != nullptr) return;
    if (GetFocus() != hwnd) SetFocus(hwnd);
    ToggleDropDown(hwnd, st);
}

void OnSetFont(HWND hwnd, ComboState& st, WPARAM wParam, LPARAM lParam) {
    st.font = reinterpret_cast<HFONT>(wParam);
    if (st.edit != nullptr) SendMessage(st.edit, WM_SETFONT, wParam, lParam);
    SendMessage(st.list, WM_SETFONT, wParam, lParam);
    // The field height depends on the font, so the layout or the shrunk height is redone. A
    // nonzero lParam also asks for a repaint.
    if (IsSimple(hwnd))
        LayoutChildren(hwnd, st);
    else
        ShrinkToField(hwnd, st);
    if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
}

// A box with an edit field takes any text; a drop-down list selects the item of that text.
LRESULT OnSetText(HWND hwnd, ComboState& st, LPARAM lParam) {
    const char* text = reinterpret_cast<const char*>(lParam);
    if (st.edit != nullptr) {
        SetEditTextQuietly(st.edit, text != nullptr ? text : "");
        StoreText(hwnd, WindowText(st.edit));
        return TRUE;
    }
    // A drop-down list accepts only an exact entry. Otherwise CB_ERR is returned and the selection
    // is kept. No CBN_SELCHANGE is sent either way.
    const LRESULT found = SendMessage(st.list, LB_FINDSTRINGEXACT, WPARAM(-1), lParam);
    if (found == LB_ERR) return CB_ERR;
    SendMessage(st.list, LB_SETCURSEL, WPARAM(found), 0);
    ShowSelection(hwnd, st);
    return TRUE;
}

void OnEnable(HWND hwnd, ComboState& st, bool enable) {
    // The box itself is invalidated so the drop-down field repaints gray or normal.
    if (st.edit != nullptr) EnableWindow(st.edit, enable);
    EnableWindow(st.list, enable);
    InvalidateRect(hwnd, nullptr, FALSE);
}

}  // namespace

// [SECTION] Window procedure
LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Sends every message from CB_GETEDITSEL through CB_FINDSTRINGEXACT to OnComboMessage.
    // Messages in that range that it does not handle end in DefWindowProc.
    if (msg >= CB_GETEDITSEL && msg <= CB_FINDSTRINGEXACT)
        return OnComboMessage(hwnd, StateOf(hwnd), msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        OnCreate(hwnd, StateOf(hwnd), reinterpret_cast<const CREATESTRUCT*>(lParam));
        return 0;
    case WM_DESTROY: OnDestroy(StateOf(hwnd)); return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_PAINT: OnPaint(hwnd); return 0;
    case WM_COMMAND: return OnChildCommand(hwnd, StateOf(hwnd), wParam, lParam);
    case WM_CTLCOLOR:
        // The edit's and the list's colours are the parent's business.
        if (HWND target = NotifyTarget(hwnd)) return SendMessage(target, msg, wParam, lParam);
        return 0;
    case CBX_CHECKFOCUS: OnCheckFocus(hwnd, StateOf(hwnd)); return 0;
    // Passes a key to the entries list as WM_KEYDOWN.
    case CBX_EDITKEY: SendMessage(StateOf(hwnd).list, WM_KEYDOWN, wParam, 0); return 0;
    case WM_SETFOCUS: OnSetFocus(hwnd, StateOf(hwnd)); return 0;
    case WM_KILLFOCUS: OnKillFocus(hwnd, StateOf(hwnd), reinterpret_cast<HWND>(wParam)); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnClick(hwnd, StateOf(hwnd)); return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Of the system keys, only Alt+Up and Alt+Down are taken; the rest go to DefWindowProc.
        if (msg == WM_SYSKEYDOWN && int(wParam) != VK_DOWN && int(wParam) != VK_UP)
            return DefWindowProc(hwnd, msg, wParam, lParam);
        OnKeyDown(hwnd, StateOf(hwnd), int(wParam), msg == WM_SYSKEYDOWN);
        return 0;
    case WM_CHAR: OnChar(hwnd, StateOf(hwnd), char(wParam)); return 0;
    case WM_GETDLGCODE:
        // Asks for all keys only while dropped, so Enter and Escape reach the box instead of the
        // dialog.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (StateOf(hwnd).dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFONT: OnSetFont(hwnd, StateOf(hwnd), wParam, lParam); return 0;
    case WM_SETTEXT: return OnSetText(hwnd, StateOf(hwnd), lParam);
    case WM_ENABLE: OnEnable(hwnd, StateOf(hwnd), wParam != 0); return 0;
    // Only the simple style lays out its children; LayoutChildren returns at once for the
    // drop-down list style.
    case WM_SIZE: LayoutChildren(hwnd, StateOf(hwnd)); return 0;
    default: {
        LRESULT result;
        if (CommonMessage<ComboState>(hwnd, msg, wParam, lParam, &result)) return result;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    }
}

}  // namespace win::controls
