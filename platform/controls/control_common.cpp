// Shared pieces of the standard controls and their registration.
#include "controls/control_common.h"

#include <algorithm>
#include <cctype>

#include "controls/controls.h"

namespace win::controls {

// [SECTION] Registration
void RegisterStandardControls() {
    // One row per class: its name, window procedure, class style and the system cursor it shows.
    struct ClassEntry {
        const char* name;
        WNDPROC proc;
        UINT style;
        const char* cursor;
    };
    const ClassEntry classes[] = {
        {"button", ButtonProc, CS_DBLCLKS, IDC_ARROW},
        {"static", StaticProc, 0, IDC_ARROW},
        {"edit", EditProc, CS_DBLCLKS, IDC_IBEAM},
        {"listbox", ListBoxProc, CS_DBLCLKS, IDC_ARROW},
        {"combobox", ComboBoxProc, CS_DBLCLKS, IDC_ARROW},
    };
    // Each entry is registered with its own style and a cursor loaded from the system set (no
    // instance handle).
    for (const ClassEntry& entry : classes) {
        WNDCLASS wc;
        wc.style = entry.style;
        wc.lpfnWndProc = entry.proc;
        wc.hCursor = LoadCursor(nullptr, entry.cursor);
        wc.lpszClassName = entry.name;
        RegisterClass(&wc);
    }
}

// [SECTION] Parent, notifications, colours
HWND NotifyTarget(HWND hwnd) {
    // A child reports to its parent. A pop-up reports to its owner, or to its parent when it has
    // no owner. The result can be null.
    if (GetWindowStyle(hwnd) & WS_CHILD) return GetParent(hwnd);
    HWND owner = GetWindow(hwnd, GW_OWNER);
    return owner != nullptr ? owner : GetParent(hwnd);
}

void Notify(HWND hwnd, WORD code) {
    HWND target = NotifyTarget(hwnd);
    // With no parent or owner, the notification is dropped.
    if (target == nullptr) return;
    // The control id goes in the low word and the code in the high word; for example, id 101 with
    // EN_CHANGE gives MAKEWPARAM(101, EN_CHANGE).
    SendMessage(target, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(hwnd)), code),
                reinterpret_cast<LPARAM>(hwnd));
}

HBRUSH ControlColors(HWND hwnd, HDC hdc, UINT type) {
    // Edits and list boxes take the window colours; every other kind takes the button-face
    // colours.
    const bool window_colored = type == CTLCOLOR_EDIT || type == CTLCOLOR_LISTBOX;
    const int background = window_colored ? COLOR_WINDOW : COLOR_BTNFACE;
    SetTextColor(hdc, GetSysColor(window_colored ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(hdc, GetSysColor(background));
    SetBkMode(hdc, OPAQUE);
    HBRUSH brush = nullptr;
    // The defaults are set on hdc before asking, so the parent may keep them or change them. A
    // null brush from the parent falls back to the system brush of the default background.
    if (HWND target = NotifyTarget(hwnd)) {
        CTLCOLOR info{hwnd, type};
        brush = reinterpret_cast<HBRUSH>(SendMessage(
            target, WM_CTLCOLOR, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(&info)));
    }
    return brush != nullptr ? brush : GetSysColorBrush(background);
}

// [SECTION] Fonts and text
HFONT FontOrDefault(HFONT font) {
    return font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT);
}

int FontHeight(HDC hdc) {
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    // A zero or negative height falls back to 13 pixels, so layouts never divide by or size to
    // zero.
    return tm.tmHeight > 0 ? tm.tmHeight : 13;
}

int TextWidth(HDC hdc, std::string_view text) {
    // Empty text is 0 wide without asking GDI.
    if (text.empty()) return 0;
    SIZE size;
    GetTextExtentPoint(hdc, text.data(), int(text.size()), &size);
    return size.cx;
}

int LabelWidth(HDC hdc, std::string_view text, bool no_prefix) {
    if (no_prefix) return TextWidth(hdc, text);
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        // An '&' with a character after it is skipped and that character kept, so "Save && &Exit"
        // measures as "Save & Exit". A lone trailing '&' is dropped.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        else if (text[i] == '&')
            continue;
        shown += text[i];
    }
    return TextWidth(hdc, shown);
}

std::string WindowText(HWND hwnd) {
    const int length = GetWindowTextLength(hwnd);
    // One extra byte holds the terminator; a negative length counts as 0.
    std::string text(size_t(std::max(length, 0)) + 1, '\0');
    const int got = GetWindowText(hwnd, text.data(), int(text.size()));
    // Clamping to [0, length] drops the terminator and any unfilled bytes when fewer characters
    // came back.
    text.resize(size_t(std::clamp(got, 0, length)));
    return text;
}

// The cast keeps bytes of 0x80 and above from reaching tolower as negative values.
static int LowerChar(char c) { return std::tolower(static_cast<unsigned char>(c)); }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Strings of different lengths are rejected before any character is compared.
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

int CompareNoCase(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The first differing lowered byte decides the sign; "Abc" against "abd" gives 'c' - 'd' =
        // -1.
        const int d = LowerChar(a[i]) - LowerChar(b[i]);
        if (d != 0) return d;
    }
    // With equal common parts, the shorter string sorts first: "ab" before "abc".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// [SECTION] Drawing helpers
void FillSolid(HDC hdc, const RECT& rect, COLORREF color) {
    // An empty or inverted rectangle draws nothing and creates no brush.
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(hdc, &rect, brush);
    DeleteObject(brush);
}

void HLine(HDC hdc, int x0, int x1, int y, COLORREF color) {
    // The rectangle is one pixel high, and x1 is exclusive.
    FillSolid(hdc, RECT{x0, y, x1, y + 1}, color);
}

void VLine(HDC hdc, int x, int y0, int y1, COLORREF color) {
    FillSolid(hdc, RECT{x, y0, x + 1, y1}, color);
}

void FrameSolid(HDC hdc, const RECT& r, COLORREF color) {
    HLine(hdc, r.left, r.right, r.top, color);
    HLine(hdc, r.left, r.right, r.bottom - 1, color);
    VLine(hdc, r.left, r.top, r.bottom, color);
    VLine(hdc, r.right - 1, r.top, r.bottom, color);
}

void SunkenEdge(HDC hdc, const RECT& r) {
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    // Shadow rows stop one pixel short, so the highlight owns the bottom-left and top-right
    // corners.
    HLine(hdc, r.left, r.right - 1, r.top, shadow);
    VLine(hdc, r.left, r.top, r.bottom - 1, shadow);
    HLine(hdc, r.left, r.right, r.bottom - 1, light);
    VLine(hdc, r.right - 1, r.top, r.bottom, light);
}

void DrawTriangle(HDC hdc, int center_x, int top_y, int half_width, bool pointing_up,
                  COLORREF color) {
    // There are half_width + 1 rows, and each is 2 * half + 1 pixels wide. Pointing up with
    // half_width 3, the widths are 1, 3, 5, 7.
    for (int row = 0; row <= half_width; ++row) {
        const int half = pointing_up ? row : half_width - row;
        HLine(hdc, center_x - half, center_x + half + 1, top_y + row, color);
    }
}

void DrawArrowButton(HDC hdc, const RECT& r, bool up, bool pressed, bool enabled) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    FillSolid(hdc, r, face);
    FrameSolid(hdc, r, GetSysColor(COLOR_WINDOWFRAME));
    RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (pressed) {
        // Pressed, only the shadow on top and left is drawn, giving the flat pushed look.
        HLine(hdc, inner.left, inner.right, inner.top, GetSysColor(COLOR_BTNSHADOW));
        VLine(hdc, inner.left, inner.top, inner.bottom, GetSysColor(COLOR_BTNSHADOW));
    } else {
        HLine(hdc, inner.left, inner.right - 1, inner.top, GetSysColor(COLOR_BTNHIGHLIGHT));
        VLine(hdc, inner.left, inner.top, inner.bottom - 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        HLine(hdc, inner.left, inner.right, inner.bottom - 1, GetSysColor(COLOR_BTNSHADOW));
        VLine(hdc, inner.right - 1, inner.top, inner.bottom, GetSysColor(COLOR_BTNSHADOW));
    }
    // The half width is a quarter of the shorter side, at least 1; a 16x16 box gives 4, a triangle
    // 9 wide with 5 rows.
    const int half = std::max(1, std::min(r.right - r.left, r.bottom - r.top) / 4);
    // Pressed, the triangle moves one pixel right and down along with the face.
    const int shift = pressed ? 1 : 0;
    const int cx = (r.left + r.right) / 2 + shift;
    // This centres the triangle vertically; for top 0 and bottom 16 with half 4, it starts at 6
    // and fills rows 6 to 10.
    const int top = (r.top + r.bottom) / 2 - half / 2 + shift;
    DrawTriangle(hdc, cx, top, half, up, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW));
}

}  // namespace win::controls
