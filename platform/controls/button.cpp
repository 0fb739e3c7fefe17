// The "button" class: push and default push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons.
//
// [SECTION] State and styles
// [SECTION] Drawing
// [SECTION] Input: mouse, space bar, focus
// [SECTION] Window procedure
#include <array>

#include "controls/control_common.h"

namespace win::controls {
namespace {

// [SECTION] State and styles
struct ButtonState {
    // Null means FontOrDefault chooses the font at drawing time.
    HFONT font = nullptr;
    UINT check = 0;         // BST_ 0 unchecked, 1 checked
    bool pressed = false;   // pressed look (mouse down inside, or space held)
    bool tracking = false;  // mouse captured after a button press
    // Set by the first space key-down and cleared at key-up or when the press is cancelled, so
    // auto-repeated key-downs press the button only once.
    bool space_down = false;
    // Drives the focus rectangle and the ODS_FOCUS flag.
    bool focused = false;
};

constexpr int kBoxSize = 12;  // radio circle and check box square
constexpr int kBoxGap = 4;    // between the box and the label

// The style bits under BS_TYPEMASK decide every drawing and input branch below.
DWORD Kind(HWND hwnd) { return GetWindowStyle(hwnd) & BS_TYPEMASK; }
bool IsPush(DWORD kind) { return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON; }
bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }

// [SECTION] Drawing
// Radio circle, 12 x 12: 'k' frame, 'w' inside, '.' background.
constexpr std::array<const char*, kBoxSize> kRadioShape = {
    "....kkkk....", "..kkwwwwkk..", ".kwwwwwwwwk.", ".kwwwwwwwwk.", "kwwwwwwwwwwk", "kwwwwwwwwwwk",
    "kwwwwwwwwwwk", "kwwwwwwwwwwk", ".kwwwwwwwwk.", ".kwwwwwwwwk.", "..kkwwwwkk..", "....kkkk....",
};

// Pixels marked '.' are left untouched, so the background filled by the caller shows around the
// circle.
void DrawRadioBox(HDC hdc, int x, int y, bool checked, bool enabled) {
    const COLORREF frame = GetSysColor(enabled ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW);
    const COLORREF inside = GetSysColor(COLOR_WINDOW);
    for (int row = 0; row < kBoxSize; ++row)
        for (int col = 0; col < kBoxSize; ++col) {
            const char c = kRadioShape[size_t(row)][col];
            if (c != '.') SetPixel(hdc, x + col, y + row, c == 'k' ? frame : inside);
        }
    if (checked) {
        // Two overlapping rectangles, 4x6 and 6x4, form a rounded 6x6 dot centred in the 12x12
        // circle.
        FillSolid(hdc, RECT{x + 4, y + 3, x + 8, y + 9}, frame);
        FillSolid(hdc, RECT{x + 3, y + 4, x + 9, y + 8}, frame);
    }
}

void DrawCheckBox(HDC hdc, int x, int y, bool checked, bool enabled) {
    const COLORREF frame = GetSysColor(enabled ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW);
    RECT box{x, y, x + kBoxSize, y + kBoxSize};
    FillSolid(hdc, box, GetSysColor(COLOR_WINDOW));
    FrameSolid(hdc, box, frame);
    if (!checked) return;
    // For i from 2 to 9, this draws the diagonals from (2,2) to (9,9) and from (9,2) to (2,9),
    // leaving a one-pixel gap inside the frame.
    for (int i = 2; i < kBoxSize - 2; ++i) {  // the classic cross
        SetPixel(hdc, x + i, y + i, frame);
        SetPixel(hdc, x + kBoxSize - 1 - i, y + i, frame);
    }
}

// Label with its mnemonic underline; returns the rectangle the text covers (for the focus frame).
RECT DrawLabel(HDC hdc, const std::string& text, RECT area, UINT align, bool enabled) {
    // Only a disabled label changes colour; an enabled one keeps whatever text colour the caller
    // set.
    if (!enabled) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    const int width = LabelWidth(hdc, text, false);
    const int height = FontHeight(hdc);
    DrawText(hdc, text.c_str(), int(text.size()), &area, align | DT_VCENTER | DT_SINGLELINE);
    int left = area.left;
    // The covered rectangle is worked out here rather than taken from DrawText. For example, area
    // 0..100 with a 40-pixel label gives left 30. With DT_LEFT it starts at area.left.
    if (align == DT_CENTER) left = (area.left + area.right - width) / 2;
    const int top = (area.top + area.bottom - height) / 2;
    return RECT{left, top, left + width, top + height};
}

// Grows the text rectangle by 2 pixels on each side and 1 above and below, clipped to `bounds` so
// the dotted frame stays off the bevel.
void InflateFocus(HDC hdc, RECT r, const RECT& bounds) {
    r.left = std::max(r.left - 2, bounds.left);
    r.top = std::max(r.top - 1, bounds.top);
    r.right = std::min(r.right + 2, bounds.right);
    r.bottom = std::min(r.bottom + 1, bounds.bottom);
    DrawFocusRect(hdc, &r);
}

// Draws in layers: the background fill, a one-pixel black frame without corners, a second frame
// for the default button, the face, the bevel, and then the label.
void DrawPushButton(HDC hdc, HWND hwnd, const ButtonState& st, RECT r, HBRUSH background) {
    FillRect(hdc, &r, background);
    const bool is_default = Kind(hwnd) == BS_DEFPUSHBUTTON;
    const bool enabled = IsWindowEnabled(hwnd);
    const COLORREF black = GetSysColor(COLOR_WINDOWFRAME);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    // Black frame with the corner pixels left out; the default button's frame is two thick.
    HLine(hdc, r.left + 1, r.right - 1, r.top, black);
    HLine(hdc, r.left + 1, r.right - 1, r.bottom - 1, black);
    VLine(hdc, r.left, r.top + 1, r.bottom - 1, black);
    VLine(hdc, r.right - 1, r.top + 1, r.bottom - 1, black);
    RECT f{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (is_default) {
        FrameSolid(hdc, f, black);
        f = RECT{f.left + 1, f.top + 1, f.right - 1, f.bottom - 1};
    }
    FillSolid(hdc, f, GetSysColor(COLOR_BTNFACE));
    int shift = 0;
    // Pressed look: a single shadow line top and left, and the text moved one pixel right and
    // down.
    if (st.pressed) {
        HLine(hdc, f.left, f.right, f.top, shadow);
        VLine(hdc, f.left, f.top, f.bottom, shadow);
        shift = 1;
    } else {
        // Each pass shortens the lines by one pixel, so at the corners the light top/left lines
        // and the shadow bottom/right lines meet on a diagonal.
        for (int i = 0; i < 2; ++i) {
            HLine(hdc, f.left, f.right - 1 - i, f.top + i, light);
            VLine(hdc, f.left + i, f.top, f.bottom - 1 - i, light);
            HLine(hdc, f.left + 1 + i, f.right, f.bottom - 1 - i, shadow);
            VLine(hdc, f.right - 1 - i, f.top + 1 + i, f.bottom, shadow);
        }
    }
    SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    SetBkMode(hdc, TRANSPARENT);
    RECT text_area{f.left + 2 + shift, f.top + 1 + shift, f.right - 2 + shift,
                   f.bottom - 1 + shift};
    const RECT covered = DrawLabel(hdc, WindowText(hwnd), text_area, DT_CENTER, enabled);
    if (st.focused)
        InflateFocus(hdc, covered, RECT{f.left + 2, f.top + 2, f.right - 2, f.bottom - 2});
}

void DrawCheckOrRadio(HDC hdc, HWND hwnd, const ButtonState& st, RECT r, HBRUSH background) {
    FillRect(hdc, &r, background);
    const bool enabled = IsWindowEnabled(hwnd);
    // Centres the box vertically. For example, a client 20 tall gives box_y 4. The label starts
    // kBoxSize + kBoxGap = 16 pixels right of the box.
    const int box_y = (r.top + r.bottom - kBoxSize) / 2;
    const bool checked = st.check != 0;
    if (IsRadio(Kind(hwnd)))
        DrawRadioBox(hdc, r.left, box_y, checked, enabled);
    else
        DrawCheckBox(hdc, r.left, box_y, checked, enabled);
    RECT text_area{r.left + kBoxSize + kBoxGap, r.top, r.right, r.bottom};
    const RECT covered = DrawLabel(hdc, WindowText(hwnd), text_area, DT_LEFT, enabled);
    if (st.focused) InflateFocus(hdc, covered, r);
}

void DrawGroupBox(HDC hdc, HWND hwnd, RECT r, HBRUSH background) {
    const std::string text = WindowText(hwnd);
    const int half = FontHeight(hdc) / 2;
    // Etched frame: shadow line with a highlight line one pixel right and below it.
    RECT frame{r.left, r.top + half, r.right - 1, r.bottom - 1};
    FrameSolid(hdc, frame, GetSysColor(COLOR_BTNSHADOW));
    // The highlight copy is offset one pixel right and down from the shadow frame, which gives the
    // etched look.
    RECT light{frame.left + 1, frame.top + 1, frame.right + 1, frame.bottom + 1};
    HLine(hdc, light.left, light.right - 2, light.top, GetSysColor(COLOR_BTNHIGHLIGHT));
    VLine(hdc, light.left, light.top, light.bottom - 2, GetSysColor(COLOR_BTNHIGHLIGHT));
    HLine(hdc, light.left - 1, light.right, light.bottom - 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    VLine(hdc, light.right - 1, light.top - 1, light.bottom, GetSysColor(COLOR_BTNHIGHLIGHT));
    if (text.empty()) return;
    const int width = LabelWidth(hdc, text, false);
    // Clears a gap from 8 pixels in, 4 pixels wider than the text, to erase the frame line under
    // the caption. The text then starts 2 pixels into the gap.
    RECT label{r.left + 8, r.top, r.left + 8 + width + 4, r.top + 2 * half + 1};
    FillRect(hdc, &label, background);
    label.left += 2;
    DrawLabel(hdc, text, label, DT_LEFT, IsWindowEnabled(hwnd));
}

// Maps the button state to ODS_ flags. A disabled button gets both ODS_DISABLED and ODS_GRAYED.
UINT OwnerDrawState(HWND hwnd, const ButtonState& st) {
    UINT state = 0;
    if (st.pressed) state |= ODS_SELECTED;
    if (st.focused) state |= ODS_FOCUS;
    if (st.check) state |= ODS_CHECKED;
    if (!IsWindowEnabled(hwnd)) state |= ODS_DISABLED | ODS_GRAYED;
    return state;
}

// The parent does all the drawing through WM_DRAWITEM, with rcItem set to the whole client area.
// Without a notify target nothing is drawn.
void DrawOwnerDrawn(HDC hdc, HWND hwnd, const ButtonState& st, UINT action) {
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = UINT(GetDlgCtrlID(hwnd));
    item.itemAction = action;
    item.itemState = OwnerDrawState(hwnd, st);
    item.hwndItem = hwnd;
    item.hDC = hdc;
    GetClientRect(hwnd, &item.rcItem);
    if (HWND parent = NotifyTarget(hwnd))
        SendMessage(parent, WM_DRAWITEM, WPARAM(item.CtlID), reinterpret_cast<LPARAM>(&item));
}

// `owner_draw_action` is used only by owner-drawn buttons: ODA_DRAWENTIRE from WM_PAINT,
// ODA_SELECT from press and check changes, ODA_FOCUS from focus changes. Owner-drawn buttons skip
// the font and colour setup.
void Draw(HWND hwnd, HDC hdc, UINT owner_draw_action) {
    const ButtonState& st = *GetState<ButtonState>(hwnd);
    const DWORD kind = Kind(hwnd);
    if (kind == BS_OWNERDRAW) {
        DrawOwnerDrawn(hdc, hwnd, st, owner_draw_action);
        return;
    }
    SelectObject(hdc, FontOrDefault(st.font));
    // The brush ControlColors returns for CTLCOLOR_BTN fills the background of every
    // non-owner-drawn kind.
    const HBRUSH background = ControlColors(hwnd, hdc, CTLCOLOR_BTN);
    RECT r;
    GetClientRect(hwnd, &r);
    if (IsPush(kind))
        DrawPushButton(hdc, hwnd, st, r, background);
    else if (kind == BS_GROUPBOX)
        DrawGroupBox(hdc, hwnd, r, background);
    else
        DrawCheckOrRadio(hdc, hwnd, st, r, background);
}

// Repaints through RedrawNow with the given action, while style and text changes only invalidate.
void Redraw(HWND hwnd, UINT owner_draw_action) {
    RedrawNow(hwnd, [&](HDC hdc) { Draw(hwnd, hdc, owner_draw_action); });
}

// [SECTION] Input: mouse, space bar, focus
void SetPressed(HWND hwnd, ButtonState& st, bool pressed) {
    // Returning when nothing changed keeps every mouse move during tracking from causing a
    // repaint.
    if (st.pressed == pressed) return;
    st.pressed = pressed;
    Redraw(hwnd, ODA_SELECT);
}

bool InsideClient(HWND hwnd, LPARAM lParam) {
    RECT r;
    GetClientRect(hwnd, &r);
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // The client rectangle is half-open, so a point at x == right counts as outside.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Auto radio buttons clear the other auto radio buttons of their group.
void UncheckGroupSiblings(HWND hwnd) {
    // A button with no parent has no group to clear.
    HWND parent = GetParent(hwnd);
    if (parent == nullptr) return;
    // Group start: the nearest window at or before hwnd with WS_GROUP.
    HWND first = hwnd;
    // Walks back to the nearest window with WS_GROUP. If there is none, the walk stops at the
    // first sibling.
    while (!(GetWindowStyle(first) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (prev == nullptr) break;
        first = prev;
    }
    // The group runs forward from `first` up to, but not including, the next window with WS_GROUP.
    for (HWND w = first; w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w != first && (GetWindowStyle(w) & WS_GROUP)) break;
        char name[16] = {};
        GetClassName(w, name, int(sizeof name));
        // Only auto radio buttons of the "button" class are cleared. Plain radio buttons and other
        // controls in the group keep their state.
        if (w != hwnd && EqualsNoCase(name, "button") &&
            (GetWindowStyle(w) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            SendMessage(w, BM_SETCHECK, 0, 0);
    }
}

// An auto check box toggles between 0 and 1. An auto radio button checks itself and clears its
// group. BN_CLICKED is sent after the state change, so the parent reads the new check.
void Click(HWND hwnd) {
    const DWORD kind = Kind(hwnd);
    if (kind == BS_AUTOCHECKBOX) {
        SendMessage(hwnd, BM_SETCHECK, GetState<ButtonState>(hwnd)->check ? 0 : 1, 0);
    } else if (kind == BS_AUTORADIOBUTTON) {
        SendMessage(hwnd, BM_SETCHECK, 1, 0);
        UncheckGroupSiblings(hwnd);
    }
    Notify(hwnd, BN_CLICKED);
}

void OnButtonDown(HWND hwnd, ButtonState& st, bool double_click) {
    const DWORD kind = Kind(hwnd);
    if (kind == BS_GROUPBOX) return;
    // A double click on a radio or owner-drawn button sends only BN_DOUBLECLICKED: no press look
    // and no BN_CLICKED. Other kinds treat a double click as another press.
    if (double_click && (IsRadio(kind) || kind == BS_OWNERDRAW)) {
        Notify(hwnd, BN_DOUBLECLICKED);
        return;
    }
    if (GetFocus() != hwnd) SetFocus(hwnd);
    // Capture keeps mouse moves and the release coming here even outside the client, so the press
    // look can follow the pointer.
    SetCapture(hwnd);
    st.tracking = true;
    SetPressed(hwnd, st, true);
}

void OnButtonUp(HWND hwnd, ButtonState& st, LPARAM lParam) {
    if (!st.tracking) return;
    st.tracking = false;
    ReleaseCapture();
    // Read before SetPressed clears `pressed`. A click needs the release inside the client while
    // the button still looks pressed.
    const bool clicked = st.pressed && InsideClient(hwnd, lParam);
    SetPressed(hwnd, st, false);
    if (clicked) Click(hwnd);
}

// Ends a mouse or space press without a click. The capture is released only if this button still
// holds it.
void CancelPress(HWND hwnd, ButtonState& st) {
    if (st.tracking) {
        st.tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
    }
    st.space_down = false;
    SetPressed(hwnd, st, false);
}

// Group boxes answer DLGC_STATIC, so they are not treated as buttons. Push buttons say whether
// they are the default, which the dialog manager uses to move the default look.
LRESULT DialogCode(HWND hwnd) {
    const DWORD kind = Kind(hwnd);
    if (kind == BS_GROUPBOX) return DLGC_STATIC;
    if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
    return DLGC_BUTTON;
}

// The space bar presses a button as the mouse does: down shows it pressed, up clicks it.
bool OnSpaceDown(HWND hwnd) {
    // Returning false sends the key of a group box on to DefWindowProc.
    if (Kind(hwnd) == BS_GROUPBOX) return false;
    ButtonState& st = *GetState<ButtonState>(hwnd);
    if (!st.space_down) {
        st.space_down = true;
        SetPressed(hwnd, st, true);
    }
    return true;
}

// Only a space press that began here can click. `pressed` can already be cleared, for example by a
// mouse moved outside during tracking or by BM_SETSTATE, and then no click is sent.
void OnSpaceUp(HWND hwnd) {
    ButtonState& st = *GetState<ButtonState>(hwnd);
    if (!st.space_down) return;
    st.space_down = false;
    const bool clicked = st.pressed;
    SetPressed(hwnd, st, false);
    if (clicked) Click(hwnd);
}

// Losing the focus cancels any mouse or space press without a click.
void OnFocus(HWND hwnd, bool focused) {
    ButtonState& st = *GetState<ButtonState>(hwnd);
    st.focused = focused;
    if (!focused) CancelPress(hwnd, st);
    Redraw(hwnd, ODA_FOCUS);
}

void SetCheck(HWND hwnd, UINT check) {
    ButtonState& st = *GetState<ButtonState>(hwnd);
    // Setting the same value again neither repaints nor notifies.
    if (st.check == check) return;
    st.check = check;
    Redraw(hwnd, ODA_SELECT);
}

LRESULT ButtonStateBits(HWND hwnd) {
    const ButtonState& st = *GetState<ButtonState>(hwnd);
    // Low bits hold the check, 4 means pressed and 8 means focused. For example, checked and
    // focused but not pressed gives 9.
    return LRESULT(st.check) | (st.pressed ? 4 : 0) | (st.focused ? 8 : 0);
}

// The dialog manager moves the default look between push buttons; other kinds keep their kind.
void SetButtonStyle(HWND hwnd, DWORD style, bool redraw) {
    // A push kind sent to a check box, radio button or other non-push button is ignored. Otherwise
    // the kind bits are replaced, so sending BS_PUSHBUTTON to a default button removes its thick
    // frame.
    const DWORD kind = style & BS_TYPEMASK;
    if (IsPush(kind) && !IsPush(Kind(hwnd))) return;
    SetWindowStyle(hwnd, (GetWindowStyle(hwnd) & ~BS_TYPEMASK) | kind);
    if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
}

void OnMouseMove(HWND hwnd, LPARAM lParam) {
    ButtonState& st = *GetState<ButtonState>(hwnd);
    // While tracking, the pressed look follows whether the pointer is inside the client.
    if (st.tracking) SetPressed(hwnd, st, InsideClient(hwnd, lParam));
}

}  // namespace

// [SECTION] Window procedure
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: GetState<ButtonState>(hwnd); return 0;
    case WM_PAINT: PaintCycle(hwnd, [&](HDC hdc) { Draw(hwnd, hdc, ODA_DRAWENTIRE); }); return 0;
    case WM_SETFOCUS: OnFocus(hwnd, true); return 0;
    case WM_KILLFOCUS: OnFocus(hwnd, false); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnButtonDown(hwnd, *GetState<ButtonState>(hwnd), msg == WM_LBUTTONDBLCLK);
        return 0;
    case WM_MOUSEMOVE: OnMouseMove(hwnd, lParam); return 0;
    case WM_LBUTTONUP: OnButtonUp(hwnd, *GetState<ButtonState>(hwnd), lParam); return 0;
    case WM_CANCELMODE: CancelPress(hwnd, *GetState<ButtonState>(hwnd)); return 0;
    case WM_KEYDOWN:
        // Only the space bar is handled, and not for group boxes; every other key goes to
        // DefWindowProc.
        if (int(wParam) == VK_SPACE && OnSpaceDown(hwnd)) return 0;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_KEYUP:
        if (int(wParam) != VK_SPACE) return DefWindowProc(hwnd, msg, wParam, lParam);
        OnSpaceUp(hwnd);
        return 0;
    case WM_CHAR:
        return 0;  // a button takes no characters; the space bar works through key-down/up
    case WM_GETDLGCODE: return DialogCode(hwnd);
    case BM_GETCHECK: return LRESULT(GetState<ButtonState>(hwnd)->check);
    // Any nonzero wParam, including 2, stores 1.
    case BM_SETCHECK: SetCheck(hwnd, wParam ? 1 : 0); return 0;
    case BM_GETSTATE: return ButtonStateBits(hwnd);
    // Changes only the look; no click or notification follows.
    case BM_SETSTATE: SetPressed(hwnd, *GetState<ButtonState>(hwnd), wParam != 0); return 0;
    case BM_SETSTYLE: SetButtonStyle(hwnd, DWORD(wParam), lParam != 0); return 0;
    case WM_SETTEXT: {
        // DefWindowProc stores the text, and the invalidation makes the new label show.
        const LRESULT result = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return result;
    }
    default: {
        // Messages not handled above go to CommonMessage for ButtonState first, then to
        // DefWindowProc.
        LRESULT result;
        if (CommonMessage<ButtonState>(hwnd, msg, wParam, lParam, &result)) return result;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    }
}

}  // namespace win::controls
