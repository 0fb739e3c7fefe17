// The "edit" class: a single-line edit field with caret, selection (mouse drag, Shift+arrows),
// typing, Backspace, Delete, Left/Right/Home/End, a text limit, upper/lower-case conversion and
// horizontal scrolling, the clipboard (cut, copy, paste, by keys and by message); notifies
// EN_SETFOCUS, EN_KILLFOCUS, EN_CHANGE and EN_MAXTEXT.
//
// [SECTION] State
// [SECTION] Layout: margins, scrolling, character positions
// [SECTION] Drawing
// [SECTION] Editing
// [SECTION] Clipboard
// [SECTION] Input
// [SECTION] Window procedure
#include <algorithm>
#include <cctype>
#include <cstring>

#include "controls/control_common.h"

namespace win::controls {
namespace {

// [SECTION] State
struct EditState {
    std::string text;
    int anchor = 0;         // fixed end of the selection
    int caret = 0;          // moving end of the selection, where the caret stands
    int first_visible = 0;  // first character shown (horizontal scrolling)
    int limit = kDefaultEditLimit;
    HFONT font = nullptr;
    bool focused = false;
    bool dragging = false;
    bool quiet = false;  // set while a combo box changes the text: no EN_CHANGE
};

int SelStart(const EditState& st) { return std::min(st.anchor, st.caret); }

// Text is UTF-8 (as file names are); the caret moves over whole characters.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
int NextPos(const std::string& text, int pos) {
    const int n = int(text.size());
    if (pos >= n) return n;
    ++pos;
    while (pos < n && IsContinuation(text[size_t(pos)])) ++pos;
    return pos;
}
int PrevPos(const std::string& text, int pos) {
    if (pos <= 0) return 0;
    --pos;
    while (pos > 0 && IsContinuation(text[size_t(pos)])) --pos;
    return pos;
}
// A typed character (Latin-1, as key messages carry it) as UTF-8.
std::string Utf8Of(unsigned char c) {
    if (c < 0x80) return std::string(1, char(c));
    return {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
}
int SelEnd(const EditState& st) { return std::max(st.anchor, st.caret); }

// Keeps the stored window text (GetWindowText) equal to the edited text.
void StoreText(HWND hwnd, const EditState& st) {
    DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(st.text.c_str()));
}

// [SECTION] Layout: margins, scrolling, character positions
struct Layout {
    RECT area;  // where text goes
    int text_top = 0;
    int line_height = 0;
};

Layout ComputeLayout(HWND hwnd, HDC hdc) {
    Layout layout;
    GetClientRect(hwnd, &layout.area);
    const int inset = (GetWindowStyle(hwnd) & WS_BORDER) ? 3 : 1;
    layout.area.left += inset;
    layout.area.right -= inset;
    layout.area.top += (GetWindowStyle(hwnd) & WS_BORDER) ? 1 : 0;
    layout.area.bottom -= (GetWindowStyle(hwnd) & WS_BORDER) ? 1 : 0;
    layout.line_height = FontHeight(hdc);
    const int free = (layout.area.bottom - layout.area.top) - layout.line_height;
    layout.text_top = layout.area.top + std::max(0, free / 2);
    return layout;
}

int PrefixWidth(HDC hdc, const EditState& st, int from, int to) {
    return TextWidth(hdc, std::string_view(st.text).substr(size_t(from), size_t(to - from)));
}

// x of the caret position `pos` in client coordinates (left aligned, scrolled).
int PositionX(HDC hdc, const EditState& st, const Layout& layout, int pos) {
    if (pos >= st.first_visible)
        return layout.area.left + PrefixWidth(hdc, st, st.first_visible, pos);
    return layout.area.left - PrefixWidth(hdc, st, pos, st.first_visible);
}

// Text start x honouring ES_CENTER / ES_RIGHT when the whole text fits.
int AlignShift(HWND hwnd, HDC hdc, const EditState& st, const Layout& layout) {
    const DWORD align = GetWindowStyle(hwnd) & (ES_CENTER | ES_RIGHT);
    if (align == ES_LEFT || st.first_visible != 0) return 0;
    const int free = (layout.area.right - layout.area.left) - TextWidth(hdc, st.text);
    if (free <= 0) return 0;
    return align == ES_CENTER ? free / 2 : free;
}

// Character position nearest to client x.
int PositionFromX(HWND hwnd, HDC hdc, const EditState& st, const Layout& layout, int x) {
    const int shift = AlignShift(hwnd, hdc, st, layout);
    int best = st.first_visible;
    int best_distance = 1 << 30;
    for (int pos = st.first_visible;; pos = NextPos(st.text, pos)) {
        const int px = PositionX(hdc, st, layout, pos) + shift;
        const int distance = std::abs(px - x);
        if (distance < best_distance) {
            best = pos;
            best_distance = distance;
        }
        // Positions only move right: past x the distance only grows.
        if (pos >= int(st.text.size()) || px > x) break;
    }
    return best;
}

// Scrolls so that the caret is visible (a quarter of the width at a time, as classic edits do).
void ScrollToCaret(HWND hwnd, HDC hdc, EditState& st, const Layout& layout) {
    const int width = layout.area.right - layout.area.left;
    if (st.caret < st.first_visible) {
        st.first_visible = st.caret;
        while (st.first_visible > 0 &&
               PrefixWidth(hdc, st, PrevPos(st.text, st.first_visible), st.caret) < width / 4)
            st.first_visible = PrevPos(st.text, st.first_visible);
    }
    if (!(GetWindowStyle(hwnd) & ES_AUTOHSCROLL)) {
        st.first_visible = 0;
        return;
    }
    if (PrefixWidth(hdc, st, st.first_visible, st.caret) >= width) {
        while (st.first_visible < st.caret &&
               PrefixWidth(hdc, st, st.first_visible, st.caret) >= width - width / 4)
            st.first_visible = NextPos(st.text, st.first_visible);
    }
    // Shows as much text as fits when text was removed at the end.
    while (st.first_visible > 0 &&
           PrefixWidth(hdc, st, PrevPos(st.text, st.first_visible), int(st.text.size())) < width)
        st.first_visible = PrevPos(st.text, st.first_visible);
}

// Runs `body(hdc, layout)` with a DC that has the edit's font selected.
template <typename Body>
void WithMeasuringDC(HWND hwnd, EditState& st, Body body) {
    HDC hdc = GetDC(hwnd);
    if (hdc == nullptr) return;
    SelectObject(hdc, FontOrDefault(st.font));
    body(hdc, ComputeLayout(hwnd, hdc));
    ReleaseDC(hwnd, hdc);
}

// [SECTION] Drawing
void DrawRun(HDC hdc, const EditState& st, int from, int to, int x, int y, const RECT& clip) {
    if (to <= from) return;
    const std::string_view run = std::string_view(st.text).substr(size_t(from), size_t(to - from));
    RECT cell{std::max(x, clip.left), clip.top, std::min(x + TextWidth(hdc, run), clip.right),
              clip.bottom};
    ExtTextOut(hdc, x, y, ETO_OPAQUE | ETO_CLIPPED, &cell, run.data(), int(run.size()), nullptr);
}

void Draw(HWND hwnd, HDC hdc) {
    EditState& st = *GetState<EditState>(hwnd);
    SelectObject(hdc, FontOrDefault(st.font));
    RECT client;
    GetClientRect(hwnd, &client);
    const HBRUSH background = ControlColors(hwnd, hdc, CTLCOLOR_EDIT);
    FillRect(hdc, &client, background);
    if (GetWindowStyle(hwnd) & WS_BORDER) FrameSolid(hdc, client, GetSysColor(COLOR_WINDOWFRAME));
    if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    const Layout layout = ComputeLayout(hwnd, hdc);
    const COLORREF text_color = GetTextColor(hdc);
    const COLORREF back_color = GetBkColor(hdc);
    const int shift = AlignShift(hwnd, hdc, st, layout);
    const int n = int(st.text.size());
    const int s0 = st.focused ? SelStart(st) : 0;
    const int s1 = st.focused ? SelEnd(st) : 0;
    const int y = layout.text_top;
    RECT clip{layout.area.left, y, layout.area.right,
              std::min(y + layout.line_height, client.bottom)};
    const int from = st.first_visible;
    auto x_of = [&](int pos) { return PositionX(hdc, st, layout, pos) + shift; };
    // Three runs: before, inside and after the selection.
    DrawRun(hdc, st, from, std::max(from, std::min(s0, n)), x_of(from), y, clip);
    if (s1 > s0) {
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
        const int a = std::max(from, s0);
        DrawRun(hdc, st, a, std::max(a, s1), x_of(a), y, clip);
        SetTextColor(hdc, text_color);
        SetBkColor(hdc, back_color);
    }
    const int b = std::max(from, s1);
    DrawRun(hdc, st, b, n, x_of(b), y, clip);
}

void PlaceCaret(HWND hwnd, EditState& st) {
    if (!st.focused) return;
    WithMeasuringDC(hwnd, st, [&](HDC hdc, const Layout& layout) {
        const int x = PositionX(hdc, st, layout, st.caret) + AlignShift(hwnd, hdc, st, layout);
        SetCaretPos(std::min(x, layout.area.right - 1), layout.text_top);
    });
}

// After any change of text, selection or scrolling: scroll, redraw, move the caret.
void Refresh(HWND hwnd, EditState& st) {
    WithMeasuringDC(hwnd, st,
                    [&](HDC hdc, const Layout& layout) { ScrollToCaret(hwnd, hdc, st, layout); });
    if (st.focused) HideCaret(hwnd);
    RedrawNow(hwnd, [&](HDC hdc) { Draw(hwnd, hdc); });
    PlaceCaret(hwnd, st);
    if (st.focused) ShowCaret(hwnd);
}

// [SECTION] Editing
void SetSelection(EditState& st, int anchor, int caret) {
    const int n = int(st.text.size());
    st.anchor = std::clamp(anchor, 0, n);
    st.caret = std::clamp(caret, 0, n);
}

char ConvertCase(HWND hwnd, char c) {
    const DWORD style = GetWindowStyle(hwnd);
    const auto u = static_cast<unsigned char>(c);
    if (style & ES_UPPERCASE) return char(std::toupper(u));
    if (style & ES_LOWERCASE) return char(std::tolower(u));
    return c;
}

void Changed(HWND hwnd, EditState& st) {
    StoreText(hwnd, st);
    Refresh(hwnd, st);
    if (!st.quiet) Notify(hwnd, EN_CHANGE);
}

// Without ES_AUTOHSCROLL the text must fit the field: typing stops at its right edge.
bool FitsWithoutScrolling(HWND hwnd, EditState& st, const std::string& text) {
    if (GetWindowStyle(hwnd) & ES_AUTOHSCROLL) return true;
    bool fits = true;
    WithMeasuringDC(hwnd, st, [&](HDC hdc, const Layout& layout) {
        fits = TextWidth(hdc, text) < layout.area.right - layout.area.left;
    });
    return fits;
}

// Replaces the selection by `insert` (cut to the limit); returns false when nothing fitted.
bool ReplaceSelection(HWND hwnd, EditState& st, std::string insert) {
    const int s0 = SelStart(st), s1 = SelEnd(st);
    const int room = st.limit - (int(st.text.size()) - (s1 - s0));
    bool truncated = false;
    if (int(insert.size()) > room) {
        size_t cut = size_t(std::max(room, 0));
        while (cut > 0 && IsContinuation(insert[cut])) --cut;  // never half a character
        insert.resize(cut);
        truncated = true;
    }
    for (char& c : insert) c = ConvertCase(hwnd, c);
    std::string result = st.text;
    result.replace(size_t(s0), size_t(s1 - s0), insert);
    if ((truncated && insert.empty()) || !FitsWithoutScrolling(hwnd, st, result)) {
        MessageBeep(0);
        Notify(hwnd, EN_MAXTEXT);
        return false;
    }
    st.text = std::move(result);
    SetSelection(st, s0 + int(insert.size()), s0 + int(insert.size()));
    Changed(hwnd, st);
    if (truncated) Notify(hwnd, EN_MAXTEXT);
    return true;
}

void DeleteRange(HWND hwnd, EditState& st, int from, int to) {
    if (to <= from) return;
    st.text.erase(size_t(from), size_t(to - from));
    SetSelection(st, from, from);
    Changed(hwnd, st);
}

void SetWholeText(HWND hwnd, EditState& st, const char* text) {
    st.text = text != nullptr ? text : "";
    if (int(st.text.size()) > st.limit && st.limit > 0) st.text.resize(size_t(st.limit));
    st.first_visible = 0;
    SetSelection(st, 0, 0);
    Changed(hwnd, st);
}

bool ReadOnly(HWND hwnd) { return (GetWindowStyle(hwnd) & ES_READONLY) != 0; }

// [SECTION] Clipboard
void CopySelection(const EditState& st) {
    if (SelStart(st) == SelEnd(st)) return;  // an empty selection leaves the clipboard alone
    SetClipboardText(
        st.text.substr(size_t(SelStart(st)), size_t(SelEnd(st) - SelStart(st))).c_str());
}

void CutSelection(HWND hwnd, EditState& st) {
    if (SelStart(st) == SelEnd(st)) return;
    if (ReadOnly(hwnd)) {
        MessageBeep(0);
        return;
    }
    CopySelection(st);
    DeleteRange(hwnd, st, SelStart(st), SelEnd(st));
}

// One line fits a single-line edit: the clipboard's text up to its first line break, taken
// as typing would be (the limit, the case conversion, digits only in a number field).
void Paste(HWND hwnd, EditState& st) {
    std::string text = GetClipboardText();
    text.resize(std::min(text.size(), text.find_first_of("\r\n")));
    if (text.empty()) return;
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (ReadOnly(hwnd) ||
        ((GetWindowStyle(hwnd) & ES_NUMBER) && !std::all_of(text.begin(), text.end(), digit))) {
        MessageBeep(0);
        return;
    }
    ReplaceSelection(hwnd, st, std::move(text));
}

// The clipboard keys, with Ctrl or Shift alone held (Alt with them is no clipboard key).
struct ClipboardKey {
    int key;
    bool control, shift;
    UINT message;
};
constexpr ClipboardKey kClipboardKeys[] = {
    {'C', true, false, WM_COPY},  {VK_INSERT, true, false, WM_COPY},
    {'X', true, false, WM_CUT},   {VK_DELETE, false, true, WM_CUT},
    {'V', true, false, WM_PASTE}, {VK_INSERT, false, true, WM_PASTE},
};

UINT ClipboardMessageOf(int key) {
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (GetKeyState(VK_MENU) & 0x8000) return 0;
    for (const ClipboardKey& k : kClipboardKeys)
        if (k.key == key && k.control == control && k.shift == shift) return k.message;
    return 0;
}

// [SECTION] Input

void OnKeyDown(HWND hwnd, EditState& st, int key) {
    if (const UINT message = ClipboardMessageOf(key)) {
        SendMessage(hwnd, message, 0, 0);
        return;
    }
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool control_only =
        (GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_MENU) & 0x8000);
    const int n = int(st.text.size());
    if (key == 'A' && control_only && !shift) {  // select all
        SetSelection(st, 0, n);
        Refresh(hwnd, st);
        return;
    }
    int target = -1;
    switch (key) {
    case VK_LEFT:
        target = (!shift && SelStart(st) != SelEnd(st)) ? SelStart(st) : PrevPos(st.text, st.caret);
        break;
    case VK_RIGHT:
        target = (!shift && SelStart(st) != SelEnd(st)) ? SelEnd(st) : NextPos(st.text, st.caret);
        break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n; break;
    case VK_DELETE:
        if (ReadOnly(hwnd)) return;
        if (SelStart(st) != SelEnd(st))
            DeleteRange(hwnd, st, SelStart(st), SelEnd(st));
        else
            DeleteRange(hwnd, st, st.caret, NextPos(st.text, st.caret));
        return;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        // In a combo box these keys move through the list.
        HWND parent = GetParent(hwnd);
        char name[16] = {};
        if (parent != nullptr) GetClassName(parent, name, int(sizeof name));
        if (EqualsNoCase(name, "combobox")) SendMessage(parent, CBX_EDITKEY, WPARAM(key), 0);
        return;
    }
    default: return;
    }
    SetSelection(st, shift ? st.anchor : target, target);
    Refresh(hwnd, st);
}

void OnChar(HWND hwnd, EditState& st, char c) {
    if (c == '\b') {
        if (ReadOnly(hwnd)) return;
        if (SelStart(st) != SelEnd(st))
            DeleteRange(hwnd, st, SelStart(st), SelEnd(st));
        else if (st.caret > 0)
            DeleteRange(hwnd, st, PrevPos(st.text, st.caret), st.caret);
        return;
    }
    if (static_cast<unsigned char>(c) < 32 || c == 127) return;  // Tab, Enter, Escape, controls
    if (ReadOnly(hwnd) ||
        ((GetWindowStyle(hwnd) & ES_NUMBER) && !std::isdigit(static_cast<unsigned char>(c)))) {
        MessageBeep(0);
        return;
    }
    ReplaceSelection(hwnd, st, Utf8Of(static_cast<unsigned char>(c)));
}

void OnMouse(HWND hwnd, EditState& st, UINT msg, LPARAM lParam) {
    int pos = 0;
    WithMeasuringDC(hwnd, st, [&](HDC hdc, const Layout& layout) {
        const int x = GET_X_LPARAM(lParam);
        pos = PositionFromX(hwnd, hdc, st, layout, x);
        // Dragging beyond an edge selects on into the hidden text (the view follows).
        if (st.dragging && x < layout.area.left) pos = PrevPos(st.text, st.first_visible);
        if (st.dragging && x >= layout.area.right) pos = NextPos(st.text, pos);
    });
    if (msg == WM_LBUTTONDOWN) {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        SetSelection(st, shift ? st.anchor : pos, pos);
        st.dragging = true;
        SetCapture(hwnd);
    } else if (msg == WM_LBUTTONDBLCLK) {
        SetSelection(st, 0, int(st.text.size()));
    } else if (msg == WM_MOUSEMOVE) {
        if (!st.dragging) return;
        SetSelection(st, st.anchor, pos);
    } else if (msg == WM_LBUTTONUP) {
        if (!st.dragging) return;
        st.dragging = false;
        ReleaseCapture();
        SetSelection(st, st.anchor, pos);
    }
    Refresh(hwnd, st);
}

void OnSetFocus(HWND hwnd, EditState& st) {
    st.focused = true;
    WithMeasuringDC(hwnd, st, [&](HDC, const Layout& layout) {
        CreateCaret(hwnd, nullptr, 1, layout.line_height);
    });
    Refresh(hwnd, st);
    ShowCaret(hwnd);  // a new caret starts hidden
    Notify(hwnd, EN_SETFOCUS);
}

void OnKillFocus(HWND hwnd, EditState& st) {
    st.focused = false;
    if (st.dragging) {
        st.dragging = false;
        if (GetCapture() == hwnd) ReleaseCapture();
    }
    HideCaret(hwnd);
    DestroyCaret();
    Refresh(hwnd, st);
    Notify(hwnd, EN_KILLFOCUS);
}

LRESULT CopyText(const EditState& st, WPARAM size, LPARAM buffer) {
    char* out = reinterpret_cast<char*>(buffer);
    if (out == nullptr || size == 0) return 0;
    const size_t n = std::min(st.text.size(), size_t(size) - 1);
    std::memcpy(out, st.text.data(), n);
    out[n] = '\0';
    return LRESULT(n);
}

EditState& StateOf(HWND hwnd) { return *GetState<EditState>(hwnd); }

void OnCreate(HWND hwnd, EditState& st, const CREATESTRUCT* cs) {
    st.text = (cs != nullptr && cs->lpszName != nullptr) ? cs->lpszName : WindowText(hwnd);
}

void OnPaint(HWND hwnd, const EditState& st) {
    if (st.focused) HideCaret(hwnd);
    PaintCycle(hwnd, [&](HDC hdc) { Draw(hwnd, hdc); });
    if (st.focused) ShowCaret(hwnd);
}

LRESULT GetSel(const EditState& st, WPARAM start_out, LPARAM end_out) {
    if (start_out) *reinterpret_cast<DWORD*>(start_out) = DWORD(SelStart(st));
    if (end_out) *reinterpret_cast<DWORD*>(end_out) = DWORD(SelEnd(st));
    return LRESULT(MAKELPARAM(WORD(SelStart(st)), WORD(SelEnd(st))));
}

// A start of -1 leaves no selection and the caret where it is; an end past the text (or -1)
// selects to the end.
void SetSel(HWND hwnd, EditState& st, int start, int end) {
    const int n = int(st.text.size());
    if (start < 0) {
        SetSelection(st, st.caret, st.caret);
    } else {
        if (end < 0 || end > n) end = n;
        SetSelection(st, start, end);
    }
    Refresh(hwnd, st);
}

void OnSetFont(HWND hwnd, EditState& st, HFONT font, bool redraw) {
    st.font = font;
    if (st.focused) {  // the caret follows the font's height
        DestroyCaret();
        WithMeasuringDC(hwnd, st, [&](HDC, const Layout& layout) {
            CreateCaret(hwnd, nullptr, 1, layout.line_height);
        });
        PlaceCaret(hwnd, st);
        ShowCaret(hwnd);
    }
    if (redraw) Refresh(hwnd, st);
}

}  // namespace

// [SECTION] Window procedure
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        OnCreate(hwnd, StateOf(hwnd), reinterpret_cast<const CREATESTRUCT*>(lParam));
        return 0;
    case WM_PAINT: OnPaint(hwnd, StateOf(hwnd)); return 0;
    case WM_SETFOCUS: OnSetFocus(hwnd, StateOf(hwnd)); return 0;
    case WM_KILLFOCUS: OnKillFocus(hwnd, StateOf(hwnd)); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: OnMouse(hwnd, StateOf(hwnd), msg, lParam); return 0;
    case WM_KEYDOWN: OnKeyDown(hwnd, StateOf(hwnd), int(wParam)); return 0;
    case WM_CHAR: OnChar(hwnd, StateOf(hwnd), char(wParam)); return 0;
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETTEXT:
        SetWholeText(hwnd, StateOf(hwnd), reinterpret_cast<const char*>(lParam));
        return TRUE;
    case WM_GETTEXT: return CopyText(StateOf(hwnd), wParam, lParam);
    case WM_GETTEXTLENGTH: return LRESULT(StateOf(hwnd).text.size());
    case EM_GETSEL: return GetSel(StateOf(hwnd), wParam, lParam);
    case EM_SETSEL: SetSel(hwnd, StateOf(hwnd), int(intptr_t(wParam)), int(lParam)); return 0;
    case WM_COPY: CopySelection(StateOf(hwnd)); return 0;
    case WM_CUT: CutSelection(hwnd, StateOf(hwnd)); return 0;
    case WM_PASTE: Paste(hwnd, StateOf(hwnd)); return 0;
    case EM_REPLACESEL: {
        const char* text = reinterpret_cast<const char*>(lParam);
        ReplaceSelection(hwnd, StateOf(hwnd), text != nullptr ? text : "");
        return 0;
    }
    case EM_LIMITTEXT:
        StateOf(hwnd).limit =
            wParam == 0 ? kDefaultEditLimit : int(std::min<WPARAM>(wParam, kDefaultEditLimit));
        return 0;
    case WM_SETFONT:
        OnSetFont(hwnd, StateOf(hwnd), reinterpret_cast<HFONT>(wParam), lParam != 0);
        return 0;
    case WM_SIZE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    default: {
        LRESULT result;
        if (CommonMessage<EditState>(hwnd, msg, wParam, lParam, &result)) return result;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    }
}

// The combo box changes its edit's text without EN_CHANGE.
void SetEditTextQuietly(HWND edit, const char* text) {
    EditState& st = *GetState<EditState>(edit);
    st.quiet = true;
    SetWholeText(edit, st, text);
    SetSelection(st, 0, int(st.text.size()));
    Refresh(edit, st);
    st.quiet = false;
}

}  // namespace win::controls
