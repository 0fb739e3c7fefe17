// What the standard controls share: per-window state, notifications to the parent, colours from
// the parent (WM_CTLCOLOR), fonts and a few drawing helpers. Internal to platform/controls and
// platform/commdlg.
#pragma once

#include <string>
#include <string_view>

#include "gdi/gdi.h"
#include "user/user.h"
#include "win/types.h"

namespace win::controls {

// [SECTION] Limits and private messages
inline constexpr int kDefaultEditLimit = 32767;  // characters an edit takes without EM_LIMITTEXT
inline constexpr int kMaxListItems = 32767;      // entries of one list box
// A list box shown as a combo box's drop-down sends its notifications to this window
// (wParam = the window) instead of its parent.
inline constexpr UINT LBX_SETNOTIFYWINDOW = WM_USER + 200;
// Sent by such a list box when the mouse button is released over an entry.
inline constexpr WORD LBN_PRIVATE_CHOSEN = 0x7F01;
// Sent by a combo box's edit to its combo box for Up, Down, PgUp, PgDn (wParam = key).
inline constexpr UINT CBX_EDITKEY = WM_USER + 201;
// Posted by a drop-down combo box to itself when the focus left it: closes the drop-down
// unless the focus went to the drop-down (a click on it activates it).
inline constexpr UINT CBX_CHECKFOCUS = WM_USER + 202;
// The combo box sets its edit's text (all selected) without EN_CHANGE.
void SetEditTextQuietly(HWND edit, const char* text);

// [SECTION] Window procedures of the classes
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// [SECTION] Per-window state: a heap object hung on the window's user data, created at WM_CREATE
// (or the first message that needs it) and deleted at WM_NCDESTROY / WM_DESTROY.
template <typename State>
State* GetState(HWND hwnd) {
    auto* state = reinterpret_cast<State*>(GetWindowUserData(hwnd));
    if (state == nullptr) {
        state = new State();
        SetWindowUserData(hwnd, reinterpret_cast<intptr_t>(state));
    }
    return state;
}
template <typename State>
void FreeState(HWND hwnd) {
    delete reinterpret_cast<State*>(GetWindowUserData(hwnd));
    SetWindowUserData(hwnd, 0);
}

// The messages every control answers alike: the end of its state, no background erasing (it
// paints all of itself), the font, a redraw when enabled or disabled. Returns false for others.
template <typename State>
bool CommonMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    switch (msg) {
    case WM_DESTROY:
    case WM_NCDESTROY:
        FreeState<State>(hwnd);
        *result = DefWindowProc(hwnd, msg, wParam, lParam);
        return true;
    case WM_ERASEBKGND: *result = 1; return true;
    case WM_SETFONT:
        GetState<State>(hwnd)->font = reinterpret_cast<HFONT>(wParam);
        if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
        return true;
    case WM_GETFONT: *result = reinterpret_cast<LRESULT>(GetState<State>(hwnd)->font); return true;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return true;
    default: return false;
    }
}

// [SECTION] Parent, notifications, colours
// The window that gets a control's notifications: its parent, or its owner for a pop-up.
HWND NotifyTarget(HWND hwnd);
void Notify(HWND hwnd, WORD code);  // WM_COMMAND (id, code), lParam = the control
// Prepares `hdc` with the default colours of the kind, asks the parent with WM_CTLCOLOR and
// returns the brush to fill the background with (the parent's, or the default one).
HBRUSH ControlColors(HWND hwnd, HDC hdc, UINT ctlcolor_type);

// [SECTION] Fonts and text
HFONT FontOrDefault(HFONT font);
int FontHeight(HDC hdc);  // cell height of the selected font
int TextWidth(HDC hdc, std::string_view text);
// Width of a label as DrawText shows it ('&' prefixes removed unless `no_prefix`).
int LabelWidth(HDC hdc, std::string_view text, bool no_prefix);
std::string WindowText(HWND hwnd);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// Case-blind ordering for sorted lists.
int CompareNoCase(std::string_view a, std::string_view b);

// [SECTION] Drawing helpers (all objects created and deleted inside each call)
void FillSolid(HDC hdc, const RECT& rect, COLORREF color);
void HLine(HDC hdc, int x0, int x1, int y, COLORREF color);  // x0 .. x1 - 1
void VLine(HDC hdc, int x, int y0, int y1, COLORREF color);  // y0 .. y1 - 1
void FrameSolid(HDC hdc, const RECT& rect, COLORREF color);
// The sunken 3-D edge (shadow top/left, highlight bottom/right) just inside `rect`.
void SunkenEdge(HDC hdc, const RECT& rect);
// Classic scroll bar arrow box and triangle.
void DrawArrowButton(HDC hdc, const RECT& rect, bool up, bool pressed, bool enabled);
void DrawTriangle(HDC hdc, int center_x, int top_y, int half_width, bool pointing_up,
                  COLORREF color);

// Redraws a window at once through a window DC (used for state changes outside WM_PAINT).
template <typename Paint>
void RedrawNow(HWND hwnd, Paint paint) {
    if (!IsWindowVisible(hwnd)) return;
    HDC hdc = GetDC(hwnd);
    if (hdc == nullptr) return;
    paint(hdc);
    ReleaseDC(hwnd, hdc);
}
template <typename Paint>
void PaintCycle(HWND hwnd, Paint paint) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc != nullptr) paint(hdc);
    EndPaint(hwnd, &ps);
}

}  // namespace win::controls
